// The path separator and the path-list delimiter of the platform.
(function () {
  try {
    Object.defineProperty(window.__ARVEL_INTERNALS__.plugins, 'path', {
      value: { sep: __TEMPLATE_sep__, delimiter: __TEMPLATE_delimiter__ },
    });
  } catch (error) {
    console.error(error);
  }
})();
