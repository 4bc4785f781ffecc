// The evaluation's part for the listed objects: every object of the tag's
// Objects list takes the tag object's modes, and one that left the list goes
// back to the host's default.
#ifndef KESTROVE_SOURCE_LISTED_OBJECT_MODES_H
#define KESTROVE_SOURCE_LISTED_OBJECT_MODES_H

#include "host/container.h"
#include "host/host_array.h"
#include "host/include_list.h"
#include "source/evaluation_handles.h"

class ListedObjectModes {
 public:
  // Gives every listed object the modes the tag's object holds now; data is
  // the tag's container. Nothing for a tag without the list.
  void Apply(host::Container data, HostNode* document, HostNode* object, EvaluationHandles& handles);
  // Returns the remembered entries' storage to the host.
  void Release() { remembered_.Release(); }

 private:
  int64_t RememberEntries(const host::IncludeList& list, HostNode* document, int32_t count,
                          EvaluationHandles& handles);
  void ResetIfItLeft(const host::IncludeList& list, HostNode* document, const HostNodeRef& was,
                     EvaluationHandles& handles);

  // The list's entries as the last evaluation found them; weak, so a deleted
  // object is never written.
  host::HostArray<HostNodeRef> remembered_;
};

#endif
