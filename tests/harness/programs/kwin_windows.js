// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
// KWin's windows and the one with the keyboard, in the words of KWin 6's scripting
// (windowList, activeWindow) and of KWin 5's (clientList, activeClient) alike.
function windows() {
  return workspace.windowList ? workspace.windowList() : workspace.clientList();
}
function active() {
  return "activeWindow" in workspace ? workspace.activeWindow : workspace.activeClient;
}
