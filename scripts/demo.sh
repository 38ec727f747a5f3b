#!/usr/bin/env bash
# The main job: builds the library, the stand-in suite and zivuder-call, seeds a
# demo suite database with today's process date, and tells the installment and
# disbursement story of the README through zivuder-call against it, as a
# channel application would: one line per step, each checked against the story.
# The answer areas go to build/demo/answers.txt (with --answers, to the terminal
# as well). Exits non-zero when a step differs from the story.
set -euo pipefail
cd "$(dirname "$0")/.."
show_answers=false
case "${1:-}" in
  "") ;;
  --answers) show_answers=true ;;
  *) echo "usage: scripts/demo.sh [--answers]" >&2; exit 2 ;;
esac

scripts/install-deps.sh --linux
demo=build/demo
rm -rf "$demo" && mkdir -p "$demo/drives/c/vorn/sistemas/log"
echo "Building the library, the stand-in suite and the tools (output in $demo/build.log)"
if ! { cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build build -j "$(nproc)" --target zivuder vornsuite zivuder-call zivuder-seed; } >"$demo/build.log" 2>&1; then
  tail -n 30 "$demo/build.log" >&2
  echo "the build failed; its output is in $demo/build.log" >&2
  exit 1
fi

# The journal is dated by the machine's clock and a reversal looks for what it
# undoes among the entries of the suite's process date: the two must agree.
process_date=$(date +%Y%m%d)
build/zivuder-seed "$demo/suite.db" "$process_date" >/dev/null
touch "$demo/drives/c/zivuder.pista"  # the marker file: the shell writes its traces
export VORNSUITE_DB="$PWD/$demo/suite.db" ZIVUDER_DRIVE_ROOT="$PWD/$demo/drives"
answers=$demo/answers.txt
: >"$answers"

# Where each operation answers its result code.
code_offset() {
  case $1 in
    Consultar) echo 36 ;;
    *Desembolso) echo 34 ;;
    *) echo 14 ;;
  esac
}

# What a result code says, for the operation that answered it.
meaning() {
  case $1:$2 in
    *:0000) echo "done" ;;
    Consultar:0001) echo "client or document not found" ;;
    Consultar:0002) echo "no loan of the client passes the checks" ;;
    Consultar:0003) echo "the suite could not be read" ;;
    Consultar:0004) echo "the credit, its client or its loan refused" ;;
    Consultar:0005 | ConsultarDesembolso:0005) echo "another entity's request" ;;
    RegistrarPago:0001 | RegistrarCancel:0001) echo "client not found" ;;
    RegistrarPago:0003 | RegistrarCancel:0003) echo "the channel's check failed" ;;
    RegistrarExtorno:0003) echo "the suite could not be read, or its transaction failed" ;;
    RegistrarExtorno:0004) echo "refused" ;;
    RegistrarExtornoDesembolso:0003) echo "a check failed, or the suite's transaction" ;;
    *:0005) echo "refused or failed" ;;
    RegistrarDesembolso:0008) echo "above the availability" ;;
    *Desembolso:0016) echo "nothing available" ;;
    *Desembolso:0017) echo "another currency" ;;
    RegistrarExtorno*:0011) echo "nothing to reverse among the process date's entries" ;;
    *) echo "not a code of the operation" ;;
  esac
}

# 15 display digits in cents as 1,500.00; spaces as none; anything else as it
# stands, quoted.
amount() {
  if [[ $1 =~ ^[0-9]{15}$ ]]; then
    local cents=$((10#$1))
    printf '%s.%02d' "$(echo $((cents / 100)) | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta')" $((cents % 100))
  elif [[ $1 =~ ^\ *$ ]]; then
    printf 'none'
  else
    printf '"%s"' "$1"
  fi
}

# The story on credit 000000000101 of client 00000001: an installment paid, the
# rest of the loan cancelled early, both reversed; then a disbursement and its
# reversal. Each step: the operation, its request in demo/, the result code
# and the amount it answers, where it answers that amount (0-based offset).
story=(
  "Consultar                  consulta-cliente.txt     0000 owed      249 694.01"
  "RegistrarPago              pago-cuota.txt           0000 paid      233 250.00"
  "Consultar                  consulta-cliente.txt     0000 owed      249 444.01"
  "RegistrarCancel            cancelacion.txt          0000 cancelled 329 444.01"
  "Consultar                  consulta-cliente.txt     0000 owed      249 0.00"
  "RegistrarExtorno           extorno-cancelacion.txt  0000 reversed  329 444.01"
  "Consultar                  consulta-cliente.txt     0000 owed      249 444.01"
  "RegistrarExtorno           extorno-pago.txt         0000 reversed  233 250.00"
  "Consultar                  consulta-cliente.txt     0000 owed      249 694.01"
  "ConsultarDesembolso        consulta-desembolso.txt  0000 available 81  5,000.00"
  "RegistrarDesembolso        registro-desembolso.txt  0000 disbursed 81  1,500.00"
  "ConsultarDesembolso        consulta-desembolso.txt  0000 available 81  3,500.00"
  "RegistrarExtornoDesembolso extorno-desembolso.txt   0000 reversed  81  1,500.00"
  "ConsultarDesembolso        consulta-desembolso.txt  0000 available 81  5,000.00"
)

echo "Credit 000000000101, process date $process_date; the answer areas are in $answers"
differ=()
n=0
for step in "${story[@]}"; do
  read -r operation request code what offset expected <<<"$step"
  n=$((n + 1))
  status=0
  out=$(build/zivuder-call "$operation" "demo/$request" 2>"$demo/stderr") || status=$?
  {
    echo "== $n: zivuder-call $operation demo/$request"
    [ -z "$out" ] || echo "$out"
    cat "$demo/stderr"
  } >>"$answers"
  if [ "$status" -ne 0 ]; then
    printf '%2d %-26s zivuder-call exits %s: %s\n' "$n" "$operation" "$status" "$(head -n 1 "$demo/stderr")"
    echo "   step $n differs from the story: $code, $what $expected"
    differ+=("$n")
    continue
  fi
  # The answer area is the first line, its trailing spaces trimmed.
  printf -v area '%-8000s' "${out%%$'\n'*}"
  answered=${area:$(code_offset "$operation"):4}
  shown=$(amount "${area:$offset:15}")
  printf '%2d %-26s %s %s, %s %s\n' "$n" "$operation" "$answered" "$(meaning "$operation" "$answered")" "$what" "$shown"
  if $show_answers; then echo "$out"; fi
  if [ "$answered" != "$code" ] || [ "$shown" != "$expected" ]; then
    echo "   step $n differs from the story: $code, $what $expected"
    differ+=("$n")
  fi
done
rm -f "$demo/stderr"

{
  echo "== the suite's disbursements (loan key, operation, date, amount, state, linked operation)"
  sqlite3 "$VORNSUITE_DB" "SELECT CAST(substr(record,1,66) AS TEXT) FROM disbursements ORDER BY id"
  echo "== journal (header of each entry)"
  sqlite3 "$VORNSUITE_DB" "SELECT CAST(substr(record,1,142) AS TEXT) FROM journal ORDER BY id"
} >>"$answers"
if $show_answers; then sed -n '/^== the suite/,$p' "$answers"; fi

if [ ${#differ[@]} -eq 0 ]; then
  echo "The story held: $n steps as the README tells them."
else
  list=${differ[*]}
  [ ${#differ[@]} -eq 1 ] && steps=step || steps=steps
  echo "The story did not hold: $steps ${list// /, } differed."
  exit 1
fi
