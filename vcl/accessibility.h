// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// What a screen reader learns beyond what Qt tells it from the widgets' classes. Internal to the
// layer.

namespace vcl {

// Gives the layer's windows and status bars the roles they play: the main form is a frame, every
// other form a dialog, and a status bar a status bar named by the text it shows; a form's voice
// (Announcer, session/announcer.h) is a notification. Installed once by the application runtime.
void InstallAccessibleRoles();

}  // namespace vcl
