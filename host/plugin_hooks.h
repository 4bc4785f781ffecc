// What a plug-in provides to the entry point: its start, plug-in message and
// end hooks.
#ifndef KESTROVE_HOST_PLUGIN_HOOKS_H
#define KESTROVE_HOST_PLUGIN_HOOKS_H

#include "host/abi/entry_point.h"
#include "host/host_api.h"

// Registers the plug-in's types; answers the registration result.
bool PluginStart();
bool PluginMessage(int32_t id, void* data);
void PluginEnd();

#endif
