// Fixture script: loaded from index.html by its src attribute.
document.addEventListener("DOMContentLoaded", () => {
  document.body.dataset.ready = "yes";
});
