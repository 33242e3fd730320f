// Elements marked with the drag-region attribute move the window when pressed and maximize it
// when double-clicked. Only the element under the pointer is examined, not its ancestors.
(function () {
  try {
    const osName = __TEMPLATE_os_name__;
    const attribute = 'data-arvel-drag-region';
    const isMacos = osName === 'macos';

    // Where the second press of a double click happened (macOS maximizes on its release).
    let pressX;
    let pressY;

    function onDragRegion(event) {
      const target = event.target;
      if (!target || typeof target.getAttribute !== 'function') {
        return false;
      }
      const value = target.getAttribute(attribute);
      return value !== null && value !== 'false' && event.button === 0;
    }

    function invoke(command) {
      window.__ARVEL_INTERNALS__.invoke(command);
    }

    document.addEventListener('mousedown', (event) => {
      if (!onDragRegion(event) || (event.detail !== 1 && event.detail !== 2)) {
        return;
      }
      if (isMacos && event.detail === 2) {
        pressX = event.clientX;
        pressY = event.clientY;
        return;
      }
      event.preventDefault();
      event.stopImmediatePropagation();
      invoke(
        event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging',
      );
    });

    if (isMacos) {
      document.addEventListener('mouseup', (event) => {
        if (
          onDragRegion(event) &&
          event.detail === 2 &&
          event.clientX === pressX &&
          event.clientY === pressY
        ) {
          invoke('plugin:window|internal_toggle_maximize');
        }
      });
    }
  } catch (error) {
    console.error(error);
  }
})();
