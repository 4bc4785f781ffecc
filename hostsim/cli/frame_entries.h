// The tag's listed frames as its panel shows them: the drop-down of
// KESTROVE_FRAME_LIST has one entry per frame, in ascending order, keyed by
// its position, such as "Frame On - 10" (six blanks for an empty list).
#ifndef KESTROVE_HOSTSIM_CLI_FRAME_ENTRIES_H
#define KESTROVE_HOSTSIM_CLI_FRAME_ENTRIES_H

#include <vector>

#include "hostsim/cli/script_output.h"
#include "hostsim/cli/script_session.h"

namespace kestrove_cli {

// Where the drop-down is built. A look at the tag builds it on a throwaway
// copy, since the description hook may write (a selection reset pending
// after a removal); a user who works the panel opens it on the tag itself.
enum class DropDownBuild { kOnCopy, kOnTag };

// Builds the drop-down's part of the tag's panel and reads its entries.
ActionError ReadListedFrames(ScriptSession& session, HostNode* tag, DropDownBuild build,
                             std::vector<ListedFrame>* frames);

}  // namespace kestrove_cli

#endif
