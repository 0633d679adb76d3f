#pragma once

typedef struct _GDBusInterfaceInfo GDBusInterfaceInfo;

namespace vornik::accessibility {

// The AT-SPI2 interfaces the app answers, with the methods and properties it has (a call
// of anything else gets D-Bus's unknown-method error). Parsed once, kept for the process.
enum class Interface { Accessible, Application, Component, Action, Text, EditableText, Value, Cache, Count };

GDBusInterfaceInfo* InterfaceInfo(Interface which);
const char* InterfaceName(Interface which);

}  // namespace vornik::accessibility
