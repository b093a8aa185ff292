#!/usr/bin/env bash
# The shared window layers include nothing from the programs above them: forms/ knows no dialog
# or sheet, dialogs/ no sheet, sheets/ no form, and none of them a program's folder. Includes
# are by bare name, so an include breaks the rule when the file it names lives in a folder the
# including folder must not know. Prints each such include; fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

programs="inventory reports reports/program templates servicefinder"
declare -A forbidden=(
    [forms]="dialogs sheets $programs"
    [dialogs]="sheets $programs"
    [sheets]="forms dialogs $programs"
)

status=0
for layer in forms dialogs sheets; do
    for file in "$layer"/*.h "$layer"/*.cpp; do
        while IFS= read -r name; do
            for folder in ${forbidden[$layer]}; do
                if [ -f "$folder/$name" ]; then
                    echo "$file includes $folder/$name"
                    status=1
                fi
            done
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done
done
exit $status
