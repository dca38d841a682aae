# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""A GTK window of one colour, with a title, fullscreen or maximised, until it is closed: a
native Wayland program the user works in. Arguments: title, colour, fullscreen or maximised."""
import sys
import gi
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk
css = Gtk.CssProvider()
css.load_from_data(("window { background-color: %s; }" % sys.argv[2]).encode())
Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css,
                                         Gtk.STYLE_PROVIDER_PRIORITY_USER)
window = Gtk.Window(title=sys.argv[1])
window.connect("destroy", Gtk.main_quit)
if sys.argv[3] == "fullscreen":
    window.fullscreen()
else:
    window.maximize()
window.show_all()
Gtk.main()
