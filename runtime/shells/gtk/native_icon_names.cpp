/*
 * Maps each platform::NativeIcon value to a freedesktop icon name, which show_icon passes to
 * gtk_image_set_from_icon_name so that the current icon theme supplies the image. The returned
 * pointers are string literals with static storage, so callers never free them and may keep them.
 */
#include "runtime/shells/gtk/native_icon_names.h"

namespace arvel::runtime::gtk {

const char* native_icon_name(platform::NativeIcon icon) {
  // Names from the freedesktop icon naming convention and its common extensions, chosen for
  // what the system image shows.
  using enum platform::NativeIcon;
  // The switch has no default, so the compiler can warn about an enumerator without a case; any
  // value outside the named cases falls through to the fallback after it.
  switch (icon) {
    case Add:
      return "list-add";
    case Advanced:
      return "preferences-other";
    case Bluetooth:
      return "bluetooth";
    case Bookmarks:
      return "user-bookmarks";
    case Caution:
      return "dialog-warning";
    case ColorPanel:
      return "preferences-color";
    case ColumnView:
      return "view-paged";
    case Computer:
      return "computer";
    case EnterFullScreen:
      return "view-fullscreen";
    case Everyone:
      return "system-users";
    case ExitFullScreen:
      return "view-restore";
    case FlowView:
      return "view-continuous";
    case Folder:
      return "folder";
    case FolderBurnable:
      return "media-optical";
    case FolderSmart:
      return "folder-saved-search";
    case FollowLinkFreestanding:
      return "go-jump";
    case FontPanel:
      return "preferences-desktop-font";
    case GoLeft:
      return "go-previous";
    case GoRight:
      return "go-next";
    case Home:
      return "go-home";
    case IChatTheater:
      return "camera-web";
    case IconView:
      return "view-grid";
    case Info:
      return "dialog-information";
    case InvalidDataFreestanding:
      return "dialog-error";
    case LeftFacingTriangle:
      return "pan-start";
    case ListView:
      return "view-list";
    case LockLocked:
      return "changes-prevent";
    case LockUnlocked:
      return "changes-allow";
    case MenuMixedState:
      return "checkbox-mixed";
    case MenuOnState:
      return "object-select";
    case MobileMe:
      return "folder-remote";
    case MultipleDocuments:
      return "edit-copy";
    case Network:
      return "network-workgroup";
    case Path:
      return "view-more";
    case PreferencesGeneral:
      return "preferences-system";
    case QuickLook:
      return "view-reveal";
    case RefreshFreestanding:
      return "view-refresh";
    // The freestanding and plain variants of refresh share one name, as do the two stop-progress
    // variants and Everyone and UserGroup, so each pair shows the same image.
    case Refresh:
      return "view-refresh";
    case Remove:
      return "list-remove";
    case RevealFreestanding:
      return "system-search";
    case RightFacingTriangle:
      return "pan-end";
    case Share:
      return "emblem-shared";
    case Slideshow:
      return "x-office-presentation";
    case SmartBadge:
      return "emblem-system";
    case StatusAvailable:
      return "user-available";
    case StatusNone:
      return "user-offline";
    case StatusPartiallyAvailable:
      return "user-away";
    case StatusUnavailable:
      return "user-busy";
    case StopProgressFreestanding:
      return "process-stop";
    case StopProgress:
      return "process-stop";
    case TrashEmpty:
      return "user-trash";
    case TrashFull:
      return "user-trash-full";
    case User:
      return "avatar-default";
    case UserAccounts:
      return "system-switch-user";
    case UserGroup:
      return "system-users";
    case UserGuest:
      return "user-info";
  }
  // Reached only for a value with no case, such as one cast from an unlisted integer;
  // "image-missing" is the freedesktop placeholder name.
  return "image-missing";
}

}  // namespace arvel::runtime::gtk
