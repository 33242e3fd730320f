// The per-page half of the bridge: routing pattern, message routing, callback registry and
// invoke, and the event dispatch function, in this order.
(function () {
  __RAW_freeze_prototype__
  __RAW_pattern_script__
  __RAW_ipc_script__
  __RAW_core_script__
  __RAW_event_initialization_script__
})();
