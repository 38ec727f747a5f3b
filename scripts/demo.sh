#!/usr/bin/env bash
# The main job: builds the library, the stand-in suite and zivuder-call, seeds a
# demo suite database, and runs operations through zivuder-call against it,
# as a channel application would.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --linux
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target zivuder vornsuite zivuder-call zivuder-seed

demo=build/demo
rm -rf "$demo" && mkdir -p "$demo/drives/c/vorn/sistemas/log"
build/zivuder-seed "$demo/suite.db" "$(date +%Y%m%d)" >/dev/null
touch "$demo/drives/c/zivuder.pista"  # the marker file: the shell writes its traces

export VORNSUITE_DB="$PWD/$demo/suite.db" ZIVUDER_DRIVE_ROOT="$PWD/$demo/drives"
run() {
  echo "== zivuder-call $1 $2"
  build/zivuder-call "$1" "$2"
}
# What client 00000001 owes on the first loan (its row's outstanding total at
# offsets 249-263, 0-based), and the result code of a payment-family answer.
owed() {
  answer=$(build/zivuder-call Consultar demo/consulta-cliente.txt)
  echo "== owed on credit 000000000101: result ${answer:36:4}, outstanding ${answer:249:15}"
}
family() {
  echo "== zivuder-call $1 $2"
  answer=$(build/zivuder-call "$1" "$2")
  echo "$answer"
  echo "   result code ${answer:14:4}, message type ${answer:6:4}"
}

# An installment paid, the rest of the loan cancelled early, both reversed: the
# loan owes less, then nothing, then what it owed at first.
run Consultar demo/consulta-cliente.txt
owed
family RegistrarPago demo/pago-cuota.txt
owed
family RegistrarCancel demo/cancelacion.txt
owed
family RegistrarExtorno demo/extorno-cancelacion.txt
family RegistrarExtorno demo/extorno-pago.txt
owed

# A disbursement of 1,500.00 on credit 000000000101 (a loan of 5,000.00), and
# its reversal: the availability answered at offsets 81-95 goes down and back.
availability() {  # the return code and the availability of the last answer
  echo "   return code ${answer:34:4}, available ${answer:81:15}"
}
disbursement() {
  echo "== zivuder-call $1 $2"
  answer=$(build/zivuder-call "$1" "$2")
  echo "$answer"
}
disbursement ConsultarDesembolso demo/consulta-desembolso.txt && availability
disbursement RegistrarDesembolso demo/registro-desembolso.txt && echo "   return code ${answer:34:4}"
disbursement ConsultarDesembolso demo/consulta-desembolso.txt && availability
disbursement RegistrarExtornoDesembolso demo/extorno-desembolso.txt && echo "   return code ${answer:34:4}"
disbursement ConsultarDesembolso demo/consulta-desembolso.txt && availability
echo "== the suite's disbursements (loan key, operation, date, amount, state, linked operation)"
sqlite3 "$VORNSUITE_DB" "SELECT CAST(substr(record,1,66) AS TEXT) FROM disbursements ORDER BY id"

echo "== journal (header of each entry)"
sqlite3 "$VORNSUITE_DB" "SELECT CAST(substr(record,1,142) AS TEXT) FROM journal ORDER BY id"
echo "== trace files under $ZIVUDER_DRIVE_ROOT/c"
ls "$ZIVUDER_DRIVE_ROOT/c"
