// Delivers one event to the listeners with the given ids.
(function () {
  try {
    const dispatch = window[__RAW_function_name__];
    if (dispatch) {
      dispatch({ event: __RAW_event_name__, payload: __RAW_payload__ }, __RAW_ids__);
    }
  } catch (error) {
    console.error(error);
  }
})();
