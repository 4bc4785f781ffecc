# The plug-in's sources, shared by the native build and the cross-builds of
# the deliverables so that both always compile the same files.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH KESTROVE_PLUGIN_ROOT)
set(KESTROVE_PLUGIN_SOURCES
  ${KESTROVE_PLUGIN_ROOT}/host/consistency_check.cpp
  ${KESTROVE_PLUGIN_ROOT}/host/entry_point.cpp
  ${KESTROVE_PLUGIN_ROOT}/host/freestanding_runtime.cpp
  ${KESTROVE_PLUGIN_ROOT}/host/host_api.cpp
  ${KESTROVE_PLUGIN_ROOT}/host/icon.cpp
  ${KESTROVE_PLUGIN_ROOT}/host/node_data.cpp
  ${KESTROVE_PLUGIN_ROOT}/host/plugin_resource.cpp
  ${KESTROVE_PLUGIN_ROOT}/host/registration.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/bake.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/bake_keys.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/console_line.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/console_text.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/evaluation.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/frame_buttons.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/frame_drop_down.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/frame_list.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/frame_order.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/frame_pattern.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/frame_storage.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/kestrove_plugin.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/kestrove_tag.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/listed_object_delay.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/listed_objects_snapshot.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/object_order.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/object_set.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/planned_object_modes.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/remembered_list.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/switch_rule.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/time_value.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/visibility_settings.cpp
  ${KESTROVE_PLUGIN_ROOT}/source/visibility_writes.cpp
)
