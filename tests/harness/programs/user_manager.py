# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""What GNOME Shell asks of systemd's user manager, on its session bus, in a session that runs it
as a unit: whether a unit exists (IBus's), and to start or stop one, as a job whose end it waits
for. The session has the unit IBus's package brings; starting or stopping a unit is done at
once. Arguments: the session bus's address, and a file written once the name is owned."""
import sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib
address, ready = sys.argv[1:]
INTERFACE = Gio.DBusNodeInfo.new_for_xml('''<node>
<interface name="org.freedesktop.systemd1.Manager">
  <method name="GetUnit"><arg type="s" direction="in"/><arg type="o" direction="out"/></method>
  <method name="StartUnit"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="o" direction="out"/></method>
  <method name="StopUnit"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="o" direction="out"/></method>
  <signal name="JobRemoved"><arg type="u"/><arg type="o"/><arg type="s"/><arg type="s"/></signal>
</interface></node>''').interfaces[0]
UNITS = {"org.freedesktop.IBus.session.GNOME.service": "/org/freedesktop/systemd1/unit/ibus"}
jobs = iter(range(1, 1 << 31))

def called(connection, sender, path, interface, method, arguments, invocation):
    unit = arguments[0]
    if method == "GetUnit":
        if unit in UNITS:
            invocation.return_value(GLib.Variant("(o)", (UNITS[unit],)))
        else:
            invocation.return_dbus_error("org.freedesktop.systemd1.NoSuchUnit", unit)
        return
    job = next(jobs)
    path = f"/org/freedesktop/systemd1/job/{job}"
    invocation.return_value(GLib.Variant("(o)", (path,)))
    connection.emit_signal(None, "/org/freedesktop/systemd1", "org.freedesktop.systemd1.Manager",
                           "JobRemoved", GLib.Variant("(uoss)", (job, path, unit, "done")))

bus = Gio.DBusConnection.new_for_address_sync(
    address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
    | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
bus.register_object("/org/freedesktop/systemd1", INTERFACE, called)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.systemd1", 0,
                               lambda *_: open(ready, "w").write("1"), None)
GLib.MainLoop().run()
