/* The boundary: the record a tag type registers (the registry table's
 * register_plugin with HOST_PLUGIN_TYPE_TAG). Its layout is the flavour's:
 * HOST_TAG_RECORD_SIZE bytes, entries after a 32-byte header. The record
 * lives in the plug-in only during the registration call; the host copies it. */
#ifndef KESTROVE_HOST_ABI_TAG_RECORD_H
#define KESTROVE_HOST_ABI_TAG_RECORD_H

#include "host/abi/tables.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Bits of the record's info_flags; the host reads them, the plug-in only passes them. */
enum HostTagInfoFlag {
  HOST_TAG_INFO_REMEMBERED = 1, /* the host keeps the tag with its object */
  HOST_TAG_INFO_VISIBLE = 8     /* the tag shows in the host's tag menu */
};

/* A forwarding entry: a plain function whose first argument is the instance
 * the host got from allocate. In the macOS flavour each entry takes two words,
 * the size of a member pointer there; the second word is always 0. */
#if defined(HOST_FLAVOUR_MACOS)
#define HOST_ENTRY(return_type, name, ...)          \
  return_type (*name)(void* instance, __VA_ARGS__); \
  intptr_t name##_adjust
#define HOST_TAG_RECORD_ENTRY_WORDS 2
#else
#define HOST_ENTRY(return_type, name, ...) return_type (*name)(void* instance, __VA_ARGS__)
#define HOST_TAG_RECORD_ENTRY_WORDS 1
#endif

#define HOST_TAG_RECORD_HEADER_SIZE 32
#define HOST_TAG_RECORD_ENTRY_COUNT 20

/* The entries of one instance are called one at a time; those of different
 * instances may run on different threads at once (see ids.h). Handles are
 * valid for that call only unless tables.h says they live longer. Bools are
 * int32_t 0 or 1. A null entry is never called. */
typedef struct HostTagRecord {
  int32_t info_flags; /* HostTagInfoFlag bits */
  int32_t level;      /* passed through; its meaning is the host's */
  /* Valid during the registration call only; the host copies what it keeps. Null: no icon. */
  HostBitmap* icon;
  /* A new instance owned by the host until it calls release, or null. */
  void* (*allocate)(void);
  /* Destroys and frees an instance; null is ignored. */
  void (*release)(void* instance);
  /* In declaration order of the node interface. */
  HOST_ENTRY(int32_t, init, HostNode* node);
  HOST_ENTRY(void, free, HostNode* node);
  /* stream: valid during the call; the read must consume exactly what write wrote. */
  HOST_ENTRY(int32_t, read, HostNode* node, HostStream* stream, int32_t level);
  HOST_ENTRY(int32_t, write, HostNode* node, HostStream* stream);
  /* destination: an instance of the same record, made by allocate. */
  HOST_ENTRY(int32_t, copy_to, void* destination, HostNode* source_node, HostNode* destination_node,
             int32_t flags);
  /* data: per type (HOST_MESSAGE_BUTTON_COMMAND: a HostButtonMessage), valid during the call. */
  HOST_ENTRY(int32_t, message, HostNode* node, int32_t type, void* data);
  HOST_ENTRY(int32_t, get_parameter, HostNode* node, const HostParamId* id, HostValue* value, int32_t* flags);
  HOST_ENTRY(int32_t, set_parameter, HostNode* node, const HostParamId* id, const HostValue* value,
             int32_t* flags);
  HOST_ENTRY(int32_t, get_enabling, HostNode* node, const HostParamId* id, int32_t flags);
  HOST_ENTRY(int32_t, is_instance_of, HostNode* node, int32_t type);
  /* description: the host's, under construction during the call. */
  HOST_ENTRY(int32_t, get_description, HostNode* node, HostDescription* description, int32_t* flags);
  HOST_ENTRY(int32_t, is_document_related, HostNode* node);
  HOST_ENTRY(int32_t, can_insert_into, HostNode* node, HostNode* parent);
  HOST_ENTRY(void, parameter_changed, HostNode* node, const HostParamId* id);
  HOST_ENTRY(int32_t, draw, HostNode* tag, HostNode* object, void* view);
  /* *icon: a bitmap owned by the plug-in, left unchanged to keep the registered icon. */
  HOST_ENTRY(int32_t, icon_override, HostNode* node, HostBitmap** icon);
  HOST_ENTRY(void, attached, HostNode* tag, HostNode* object);
  /* The evaluation of the tag in document, on the tag's object. */
  HOST_ENTRY(int32_t, execute, HostNode* tag, HostNode* document, HostNode* object);
  HOST_ENTRY(int32_t, add_to_execution, HostNode* tag, void* priority_list);
  HOST_ENTRY(void, detached, HostNode* tag, HostNode* object);
  /* Zero; room for later entries. */
  unsigned char reserved[HOST_TAG_RECORD_SIZE - HOST_TAG_RECORD_HEADER_SIZE -
                         HOST_TAG_RECORD_ENTRY_COUNT * HOST_TAG_RECORD_ENTRY_WORDS * sizeof(void*)];
} HostTagRecord;

#undef HOST_ENTRY

#ifdef __cplusplus
}
#endif

HOST_ABI_ASSERT(sizeof(HostTagRecord) == HOST_TAG_RECORD_SIZE, "registration record size of the flavour");
HOST_ABI_ASSERT(offsetof(HostTagRecord, init) == HOST_TAG_RECORD_HEADER_SIZE, "entries follow the header");
HOST_ABI_ASSERT(offsetof(HostTagRecord, allocate) == 16 && offsetof(HostTagRecord, release) == 24,
                "header: flags, level, icon, allocate, release");
HOST_ABI_ASSERT(offsetof(HostTagRecord, reserved) ==
                    HOST_TAG_RECORD_HEADER_SIZE +
                        HOST_TAG_RECORD_ENTRY_COUNT * HOST_TAG_RECORD_ENTRY_WORDS * sizeof(void*),
                "twenty entries, then the reserved room");

#endif
