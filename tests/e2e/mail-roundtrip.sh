#!/bin/bash
# Runs the commands of README's "Por correo: la ida y vuelta de una
# solicitud" section on a demo database of its own, with a local SMTP
# server (python3-aiosmtpd) taking the mail and the host's settings
# (COMPRAS.INI) in a configuration folder of the run. The section's first
# block (the settings) is replaced by this run's values. Between the
# mailing and the import the supplier's part is played here: the response
# sheet attached to quotation 00000001's message is filled (openpyxl) and
# saved where the import block reads it. The server and the folder go
# however the run ends.
#
#   tests/e2e/mail-roundtrip.sh README.md BINDIR
set -euo pipefail
readme=$1
bindir=$2
python=/usr/bin/python3
"$python" -c 'import aiosmtpd, openpyxl' 2>/dev/null || { echo "no python3-aiosmtpd or python3-openpyxl"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/travo-correo.XXXXXX")
server_pid=
cleanup() {
    trap - EXIT INT TERM HUP
    [ -z "$server_pid" ] || { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT
trap 'cleanup; exit 130' INT
trap 'cleanup; exit 143' TERM
trap 'cleanup; exit 129' HUP

awk -v dir="$work" '
    /^## / { inside = ($0 == "## Por correo: la ida y vuelta de una solicitud") }
    inside && /^```sh$/ { n++; file = dir "/block" n ".sh"; next }
    inside && /^```$/ { file = ""; next }
    file != "" { print > file }
' "$readme"
[ -f "$work/block3.sh" ] || { echo "mail-roundtrip.sh: the section has not its three blocks" >&2; exit 1; }

# The server: each message it takes as msgN.eml, its envelope in msgN.json.
mkdir -p "$work/servidor"
port=$("$python" -c "import socket; s=socket.socket(); s.bind(('127.0.0.1',0)); print(s.getsockname()[1])")
"$python" - "$port" "$work/servidor" >"$work/servidor.log" 2>&1 <<'PY' &
import sys, os, json, time
from aiosmtpd.controller import Controller
port, out = int(sys.argv[1]), sys.argv[2]
class Handler:
    async def handle_DATA(self, server, session, envelope):
        n = len([f for f in os.listdir(out) if f.endswith('.eml')])
        with open(os.path.join(out, 'msg%d.eml' % n), 'wb') as f:
            f.write(envelope.original_content or envelope.content)
        with open(os.path.join(out, 'msg%d.json' % n), 'w') as f:
            json.dump({'to': envelope.rcpt_tos}, f)
        return '250 OK'
c = Controller(Handler(), hostname='127.0.0.1', port=port)
c.start()
print('READY', flush=True)
while True:
    time.sleep(1)
PY
server_pid=$!
for _ in $(seq 150); do grep -q READY "$work/servidor.log" && break; sleep 0.1; done
grep -q READY "$work/servidor.log" || { cat "$work/servidor.log" >&2; echo "mail-roundtrip.sh: the SMTP server did not start" >&2; exit 1; }

# The host's settings of the run, and the demo database.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/travo/travo"
printf '[Correo]\nServidor=smtp://127.0.0.1:%s\nRemitente=compras@distriandina.com.co\nBandeja=%s/salida\n' \
    "$port" "$work" >"$XDG_CONFIG_HOME/travo/travo/COMPRAS.INI"
cd "$work"
export B="$bindir/travo-batch --db sqlite:$work/compras.db --user ADMIN"
$B init --demo >/dev/null 2>&1

fail=0
check() {  # check TEXT OUTPUT
    grep -qF -- "$1" <<<"$2" || { echo "mail-roundtrip.sh: \"$1\" not told" >&2; fail=1; }
}

echo "== mailing"
out=$(bash -euo pipefail "$work/block2.sh" 2>&1) || { echo "$out"; echo "mail-roundtrip.sh: the mailing block failed" >&2; exit 1; }
echo "$out"
check "2 solicitudes enviadas: 00000001 a ventas@papelerianacional.com.co, 00000002 a comercial@csantafe.com.co" "$out"
check "00000001	860001234	05.11.2025		TER	1	Impresa	Vencida" "$out"
check "recordatorios enviados" "$out"

echo "== the supplier fills the sheet"
"$python" - "$work/servidor" "$work/Respuesta-00000001.xlsx" <<'PY'
import sys, os, json, email, email.policy, io, openpyxl
folder, target = sys.argv[1], sys.argv[2]
for name in sorted(os.listdir(folder)):
    if not name.endswith('.eml'):
        continue
    m = email.message_from_binary_file(open(os.path.join(folder, name), 'rb'), policy=email.policy.default)
    if not m['Subject'].startswith('Solicitud de Cotización 00000001 '):
        continue
    for part in m.iter_attachments():
        if part.get_filename() == 'Respuesta-00000001.xlsx':
            book = openpyxl.load_workbook(io.BytesIO(part.get_payload(decode=True)))
            items = book['Items']
            row = 7
            while items.cell(row, 1).value:
                items.cell(row, 6).value = items.cell(row, 4).value   # offered: all that was asked
                items.cell(row, 7).value = items.cell(row, 5).value   # in the unit asked
                items.cell(row, 8).value = 1000 * (row - 6)
                items.cell(row, 9).value = 'COP'
                items.cell(row, 10).value = 8
                row += 1
            book.save(target)
            print('filled', row - 7, 'items')
            sys.exit(0)
sys.exit('no sheet of 00000001 among the messages')
PY

echo "== import"
out=$(bash -euo pipefail "$work/block3.sh" 2>&1) || { echo "$out"; echo "mail-roundtrip.sh: the import block failed" >&2; exit 1; }
echo "$out"
check "00000001	860001234	05.11.2025" "$out"
grep -qE "^00000001	[^	]*	[^	]*	[^	]*	[^	]*	2	Respuesta" <<<"$out" ||
    { echo "mail-roundtrip.sh: 00000001 is not answered" >&2; fail=1; }
exit $fail
