#!/usr/bin/env bash
# make-locale.sh FOLDER NAME...: makes each named locale ("de_DE.UTF-8",
# "tr_TR.UTF-8", "sr_RS.UTF-8@latin") in FOLDER with localedef, for LOCPATH
# to name. No root is needed and the system's locales stay as they are.
# Needs the sources of the locales package; says so, and fails, without them.
set -uo pipefail
folder=$1
shift
mkdir -p "$folder" || exit 1
status=0
for name in "$@"; do
  [ -s "$folder/$name/LC_NUMERIC" ] && continue
  base=${name%%@*}
  modifier=
  [ "$base" != "$name" ] && modifier=@${name#*@}
  input=${base%%.*}$modifier
  charset=UTF-8
  if [ "$base" != "${base%%.*}" ]; then
    charset=${base#*.}
    # glibc takes "utf8" for "UTF-8"; the charmap is filed under the latter.
    case ${charset,,} in utf8|utf-8) charset=UTF-8 ;; esac
  fi
  # localedef warns with a non-zero status about details a locale may lack;
  # what counts is whether it wrote the locale.
  localedef -i "$input" -f "$charset" "$folder/$name" >/dev/null 2>&1
  if [ ! -s "$folder/$name/LC_NUMERIC" ]; then
    rm -rf "${folder:?}/$name"
    echo "make-locale.sh: cannot make $name (are the locales package and its $input source installed?)" >&2
    status=1
  fi
done
exit $status
