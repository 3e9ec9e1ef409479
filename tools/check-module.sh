#!/usr/bin/env bash
# check-module.sh OBJDUMP MODULE EXPORT...: the module calls itself "Mirel.wlx"
# (or MIREL_MODULE_NAME), exports the given plain names and imports from
# system DLLs only.
set -euo pipefail
objdump=$1 module=$2; shift 2
dump=$("$objdump" -p "$module")
fail=0
own=${MIREL_MODULE_NAME:-Mirel.wlx}
grep -Eq "^Name[[:space:]]+[0-9a-f]+ ${own//./\\.}\$" <<<"$dump" || { echo "module name is not $own"; fail=1; }
for name in "$@"; do
  grep -Eq "\] $name\$" <<<"$dump" || { echo "export $name missing or decorated"; fail=1; }
done
system='^(KERNEL32|USER32|GDI32|COMDLG32|COMCTL32|ADVAPI32|OLE32|msvcrt)\.dll$'
while read -r dll; do
  grep -Eiq "$system" <<<"$dll" || { echo "imports non-system DLL $dll"; fail=1; }
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump")
[ $fail = 0 ] && echo "module ok: $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr '\n' ' ')"
exit $fail
