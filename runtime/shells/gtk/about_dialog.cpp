/*
 * Builds and shows a GTK about dialog from optional metadata, setting only the fields that are
 * present. The response handler destroys the dialog, so the caller never has to.
 */
#include "runtime/shells/gtk/about_dialog.h"

#include <string>
#include <vector>

#include "runtime/shells/gtk/main_thread.h"
#include "runtime/shells/gtk/pixbuf.h"

namespace arvel::runtime::gtk {
namespace {

void on_response(GtkDialog* dialog, gint, gpointer) {
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

GtkAboutDialog* show_about_dialog(const platform::AboutMetadata& about, GtkWindow* parent) {
  assert_main_thread("show_about_dialog");
  // A toplevel: GTK holds it until it is destroyed.
  auto* dialog = GTK_ABOUT_DIALOG(gtk_about_dialog_new());
  if (about.name) gtk_about_dialog_set_program_name(dialog, about.name->c_str());
  // The short version is the one people read; the full one follows when it says more.
  std::string version;
  if (about.short_version && about.version && *about.short_version != *about.version) {
    version = *about.short_version + " (" + *about.version + ")";
  } else if (about.version) {
    version = *about.version;
  } else if (about.short_version) {
    version = *about.short_version;
  }
  if (!version.empty()) gtk_about_dialog_set_version(dialog, version.c_str());
  if (about.authors && !about.authors->empty()) {
    // GTK takes a null-terminated array of C strings. The pointers borrow from `about`, which
    // stays alive for the whole call.
    std::vector<const char*> authors;
    for (const auto& author : *about.authors) authors.push_back(author.c_str());
    authors.push_back(nullptr);
    gtk_about_dialog_set_authors(dialog, authors.data());
  }
  if (about.comments) gtk_about_dialog_set_comments(dialog, about.comments->c_str());
  if (about.copyright) gtk_about_dialog_set_copyright(dialog, about.copyright->c_str());
  if (about.license) {
    gtk_about_dialog_set_license(dialog, about.license->c_str());
    gtk_about_dialog_set_wrap_license(dialog, TRUE);
  }
  if (about.website) gtk_about_dialog_set_website(dialog, about.website->c_str());
  if (about.website_label) {
    gtk_about_dialog_set_website_label(dialog, about.website_label->c_str());
  }
  if (about.credits) {
    // All credits become the single entry of one "Credits" section.
    const char* people[] = {about.credits->c_str(), nullptr};
    gtk_about_dialog_add_credit_section(dialog, "Credits", people);
  }
  if (about.icon) {
    // An icon that cannot be made into a pixbuf leaves the dialog without a logo instead of
    // failing.
    if (const auto logo = pixbuf_from_image(*about.icon))
      gtk_about_dialog_set_logo(dialog, logo.get());
  }
  if (parent) {
    // The dialog stays above its parent and is destroyed with it, so an open dialog never outlives
    // its window.
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  }
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), nullptr);
  gtk_widget_show(GTK_WIDGET(dialog));
  return dialog;
}

}  // namespace arvel::runtime::gtk
