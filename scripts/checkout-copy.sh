# Sourced by a command that must change the checkout's files and build them
# without touching the checkout: runs commands in a copy of it that stands at
# the checkout's own path (CMake and ninja trees hold absolute paths). Each
# command runs in a private mount namespace of its own (and a process
# namespace, so that no process of it outlives it), which ends with it: nothing
# stays mounted and the checkout's own files are never written, even when the
# caller is killed.
#
# The copy is an overlay over the checkout whose changes go to a folder of the
# caller's, kept from one command to the next. Where overlayfs does not mount,
# it is copies (cp -a, times kept) of the build trees and of the files to
# change, each bind-mounted over its original; then only those may be written.
#
#   copy_open STATE TREE...  chooses the namespace and the kind of copy; STATE
#                            is an empty folder that lasts as long as the copy,
#                            the TREEs the build trees the commands write
#   copy_add_file FILE       names a file that the commands will change
#   copy_run COMMAND...      runs COMMAND in the copy, in the checkout's folder
#   copy_start COMMAND...    the same in the background
#   copy_stop                ends what copy_start runs, all of it, and waits for its end
#   copy_left_mounted        lists processes that still hold a mount of the copy
# copy_kind then says "overlay" or "copies". The checkout is the current folder.
# CHECKOUT_COPIES=1 takes the copies even where overlayfs mounts, to try them.

copy_checkout="$PWD"
copy_state=""
copy_kind=""
copy_unshare=()

# Mounts the copy over the checkout, then runs the command there: the folder
# is entered again, since a folder entered before the mount is the original.
# shellcheck disable=SC2016
copy_enter='
set -e
checkout="$1" state="$2" kind="$3"
shift 3
if [ "$kind" = overlay ]; then
  mount -t overlay kestrove-copy -o "lowerdir=$checkout,upperdir=$state/upper,workdir=$state/work" "$checkout"
else
  while IFS= read -r path; do mount --bind "$state/copies/$path" "$checkout/$path"; done <"$state/bound"
fi
cd "$checkout"
exec "$@"'

copy_run() {
  "${copy_unshare[@]}" bash -c "$copy_enter" copy "$copy_checkout" "$copy_state" "$copy_kind" "$@"
}

copy_started=""
copy_start() {
  "${copy_unshare[@]}" bash -c "$copy_enter" copy "$copy_checkout" "$copy_state" "$copy_kind" "$@" &
  copy_started=$!
}

# The command is the first process of a process namespace of its own: when it
# is killed, the kernel ends every other process there before unshare returns.
copy_stop() {
  local first
  first="$(cat "/proc/$copy_started/task/$copy_started/children" 2>/dev/null || true)"
  [ -z "$first" ] || kill -KILL $first 2>/dev/null || true
  wait "$copy_started" 2>/dev/null || true
}

# Copies PATH of the checkout into the copies, times kept, to be bound over it.
copy_bind() {
  mkdir -p "$(dirname "$copy_state/copies/$1")"
  cp -a "$copy_checkout/$1" "$copy_state/copies/$1"
  printf '%s\n' "$1" >>"$copy_state/bound"
}

copy_open() {
  copy_state="$1"
  shift
  local plain_refusal user_refusal overlay_refusal tree
  if plain_refusal="$(unshare --mount --pid --fork true 2>&1)"; then
    copy_unshare=(unshare --mount --propagation private --pid --mount-proc --kill-child)
  elif user_refusal="$(unshare --map-root-user --mount --pid --fork true 2>&1)"; then
    copy_unshare=(unshare --map-root-user --mount --propagation private --pid --mount-proc --kill-child)
  else
    echo "no private mount namespace here, which the copy of the checkout needs:" >&2
    echo "  unshare --mount --pid: $plain_refusal" >&2
    echo "  unshare --map-root-user --mount --pid: $user_refusal" >&2
    echo "run as root, or where unprivileged user namespaces are allowed" \
      "(user.max_user_namespaces above 0; on Debian also kernel.unprivileged_userns_clone=1)" >&2
    return 1
  fi
  copy_kind=overlay
  mkdir -p "$copy_state/upper" "$copy_state/work"
  if [ "${CHECKOUT_COPIES:-0}" = 1 ]; then
    overlay_refusal="CHECKOUT_COPIES=1 asks for the copies"
  elif [[ "$copy_checkout" == *[,:\\]* ]]; then
    overlay_refusal="the checkout's path holds a comma, colon or backslash, which overlayfs options cannot take"
  elif overlay_refusal="$(copy_run true 2>&1)"; then
    return 0
  fi
  echo "overlayfs over the checkout: ${overlay_refusal:-refused}; copying the build trees instead"
  rm -rf "${copy_state:?}/upper" "$copy_state/work"
  copy_kind=copies
  : >"$copy_state/bound"
  for tree; do copy_bind "$tree"; done
  copy_run true
}

copy_add_file() {
  [ "$copy_kind" = copies ] || return 0
  grep -qxF -- "$1" "$copy_state/bound" || copy_bind "$1"
}

copy_left_mounted() {
  grep -lsF -- "$copy_state/" /proc/[0-9]*/mountinfo | sed 's|^/proc/\([0-9]*\)/mountinfo$|\1|' || true
}
