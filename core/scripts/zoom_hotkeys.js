// Zoom hot keys: the command key with "-", "=" or "+", and "0"; Control with the wheel. The
// command key is the one this desktop's shell presses as Command, named by the keyboard event's
// property for it ("ctrlKey", "metaKey").
// The state sits in a block of the script so that none of its names becomes a page global.
{
  const commandKey = __TEMPLATE_command_key__;
  const minZoom = 0.2;
  const maxZoom = 10;
  const zoomStep = 0.2;
  let zoomLevel = 1;

  const applyZoom = () => {
    zoomLevel = Math.min(Math.max(zoomLevel, minZoom), maxZoom);
    window.__ARVEL_INTERNALS__.invoke('plugin:webview|set_webview_zoom', { value: zoomLevel });
  };

  try {
    window.addEventListener('keydown', (event) => {
      if (!event[commandKey]) {
        return;
      }
      switch (event.key) {
        case '-':
          zoomLevel -= zoomStep;
          break;
        case '=':
        case '+':
          zoomLevel += zoomStep;
          break;
        case '0':
          zoomLevel = 1;
          break;
        default:
          return;
      }
      applyZoom();
    });

    // Not passive: the default scrolling is cancelled while Control is held.
    window.addEventListener(
      'mousewheel',
      (event) => {
        if (!event.ctrlKey) {
          return;
        }
        event.preventDefault();
        zoomLevel += event.deltaY < 0 ? zoomStep : -zoomStep;
        applyZoom();
      },
      { passive: false },
    );
  } catch (error) {
    console.error(error);
  }
}
