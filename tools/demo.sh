#!/usr/bin/env bash
# The README's main job: creates or updates the demo machine and shows what
# it holds (drives, the installation's countries, modem, dialling location,
# name servers, the programs installed so far). Then, with the access network
# simulator running: on a display, Mirasol itself through its launcher, until
# the user leaves it; without one (or before mirasol.exe is built), a whole
# session of the command-line dialler.
# Usage: tools/demo.sh BIN   (BIN: the build's bin folder)
set -euo pipefail
export LC_ALL=C.UTF-8 # lengths in characters, for the columns below
bin=$1

# The same default as the programs' (platform::machine::root).
maquina=${MIRASOL_MAQUINA:-${XDG_DATA_HOME:-${HOME:-/tmp}/.local/share}/mirasol/maquina}

# It says which machine it made or updated, and where.
"$bin/mirasol-instalar" --maquina "$maquina" --demo

# The registry once, as UTF-8 text without CRs; the questions below read it.
registro=$(mktemp)
trap 'rm -f "$registro"' EXIT
"$bin/mirasol-reg" --maquina "$maquina" exportar | iconv -f WINDOWS-1252 -t UTF-8 |
    tr -d '\r' >"$registro"

# valor KEY NAME: the value's data ("" when missing); texts without quotes,
# DWORDs in decimal. Key and value names are compared without case. (Names go
# to awk through the environment: -v would take their backslashes as escapes.)
valor() {
    local v
    v=$(CLAVE="[$1]" NOMBRE="\"$2\"=" awk '
        BEGIN { clave = ENVIRON["CLAVE"]; nombre = ENVIRON["NOMBRE"] }
        /^\[/ { dentro = (tolower($0) == tolower(clave)); next }
        dentro && tolower(substr($0, 1, length(nombre))) == tolower(nombre) {
            print substr($0, length(nombre) + 1); exit
        }' "$registro")
    case $v in
    dword:*) echo $((16#${v#dword:})) ;;
    \"*)
        v=${v#\"}
        v=${v%\"}
        v=${v//\\\"/\"}
        echo "${v//\\\\/\\}"
        ;;
    *) echo "$v" ;;
    esac
}

# subclaves KEY: the names of its direct subkeys, in order.
subclaves() {
    PREFIJO="[$1\\" awk '
        BEGIN { prefijo = ENVIRON["PREFIJO"] }
        tolower(substr($0, 1, length(prefijo))) == tolower(prefijo) {
            resto = substr($0, length(prefijo) + 1, length($0) - length(prefijo) - 1)
            if (index(resto, "\\") == 0) print resto
        }' "$registro"
}

# col WIDTH TEXT: the text padded with blanks to WIDTH characters.
col() {
    local relleno=$(($1 - ${#2}))
    printf '%s%*s' "$2" $((relleno > 0 ? relleno : 0)) ''
}

# lista WORDS...: "a, b, c"
lista() {
    local IFS=$'\n'
    local texto="$*"
    echo "${texto//$'\n'/, }"
}

paises='HKEY_LOCAL_MACHINE\Software\Castamar\Mirasol\Paises'
telefonia='HKEY_LOCAL_MACHINE\Plataforma\Telefonia'
usuario='HKEY_CURRENT_USER\Software\Castamar\Mirasol'

echo "(MIRASOL_MAQUINA elige otra; build/bin/mirasol-reg exportar muestra su registro)"

echo
echo "Unidades"
for enlace in "$maquina"/unidades/?: "$maquina"/unidades/com*; do
    [ -L "$enlace" ] || continue
    nombre=$(basename "$enlace")
    destino=$(readlink "$enlace")
    if [ "${nombre#com}" != "$nombre" ]; then
        echo "  $(col 6 "${nombre^^}")$(col 8 serie)$destino"
        continue
    fi
    letra=${nombre%:}
    letra=${letra^^}
    tipo=$(valor 'HKEY_LOCAL_MACHINE\Plataforma\Unidades' "$letra")
    echo "  $(col 6 "$letra:")$(col 8 "${tipo:-fija}")$(cd "$maquina/unidades" && realpath -m "$destino")"
done

echo
echo "Países de la instalación"
for pais in $(subclaves "$paises"); do
    general="$paises\\$pais\\general"
    if [ "$(valor "$general" AccInter)" = 1 ]; then
        mapfile -t destinos < <(subclaves "$paises\\$pais\\Ultramar")
        inter="Ultramar: $(lista "${destinos[@]}")"
    else
        inter="sin acceso internacional"
    fi
    echo "  $(col 5 "$pais")$(col 11 "$(valor "$general" Pais)")acceso" \
        "$(col 13 "$(valor "$general" TelefonoMirasol)")$inter"
done
actual=$(valor "$usuario\\general" paisActualMirasol)
if [ -n "$actual" ]; then
    mapfile -t conexiones < <(subclaves "$paises\\$actual\\ConexionesPredefinidas")
    echo "  Conexiones predefinidas de $(valor "$paises\\$actual\\general" Pais):" \
        "$(lista "${conexiones[@]}")"
fi

echo
modems='HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\Class\Modem'
for m in $(subclaves "$modems"); do
    echo "$(col 12 Módem)$(valor "$modems\\$m" DriverDesc) en $(valor "$modems\\$m" AttachedTo)," \
        "iniciación adicional \"$(valor "$modems\\$m" UserInit)\""
done
ubicacion=$(valor "$telefonia" UbicacionActual)
if [ -n "$ubicacion" ]; then
    u="$telefonia\\Ubicaciones\\$ubicacion"
    marcacion=tonos
    [ "$(valor "$u" Pulsos)" = 1 ] && marcacion=pulsos
    echo "$(col 12 Ubicación)$(valor "$u" Nombre) (país $(valor "$u" Pais)," \
        "prefijo $(valor "$u" Prefijo), marcación por $marcacion)"
fi
tcp='HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\VxD\MSTCP'
echo "$(col 12 DNS)$(valor "$tcp" NameServer); servidor de la red Mirasol" \
    "$(valor "$usuario\\ip" mirasol)"
echo "$(col 12 Usuario)país ${actual:-ninguno} (configuración regional" \
    "$(valor 'HKEY_CURRENT_USER\Control Panel\International' iCountry))"

programas=()
for f in "$maquina"/c/WINDOWS/SYSTEM/* "$maquina"/c/WINDOWS/*.exe "$maquina"/c/castamar/*.dll \
    "$maquina"/c/castamar/*.exe; do
    [ -f "$f" ] || continue
    relativa=${f#"$maquina"/c/}
    programas+=("C:\\${relativa//\//\\}")
done
echo
echo "Programas instalados: ${#programas[@]}"
for p in "${programas[@]}"; do echo "  $p"; done

# ---- a whole session, dialled by mirasol-marcar into the network simulator:
# the connection "Demo CPI" (the provider cpi, whose name server differs from
# the network's: the first use dials again), the provider's page in the demo
# browser, the disconnection, and the session log.
export MIRASOL_MAQUINA=$maquina
fuentes=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
marcar="$bin/mirasol-marcar"

echo
if ! "$marcar" mostrar "Demo CPI" >/dev/null 2>&1; then
    "$marcar" definir "Demo CPI" --telefono 900555010 --identidad demo@cpi --clave - \
        --dns 127.77.0.1 <<<demo
fi
"$marcar" mostrar "Demo CPI"

# ---- the access network simulator. It serves the provider exchange (TCP
# 4001) at the machine's server address: the user's (HKCU ...\ip "mirasol"),
# which the client copies from the country's tree at every start. When
# another program holds that address, the demo takes the next one of
# 127.77.0.1-127.77.0.254 and writes it into the demo machine, the user's
# value and every country's (the installer puts the data's back on its next
# run, and the demo looks again).
puerto=4001
servidor=$(valor "$usuario\\ip" mirasol)
claves=("$usuario\\ip")
for pais in $(subclaves "$paises"); do
    [ -z "$(valor "$paises\\$pais\\ip" mirasol)" ] || claves+=("$paises\\$pais\\ip")
done
# usar ADDRESS: the machine's server address, where it differs.
usar() {
    local clave
    for clave in "${claves[@]}"; do
        [ "$(valor "$clave" mirasol)" = "$1" ] ||
            "$bin/mirasol-reg" --maquina "$maquina" escribir "$clave" mirasol "$1"
    done
}

registro_red=$(mktemp)
red=
trap '[ -z "$red" ] || { kill "$red" 2>/dev/null; wait "$red" 2>/dev/null; }
      rm -f "$registro" "$registro_red"' EXIT
# arrancar_red: starts the simulator; true once it is up, false when it ended.
arrancar_red() {
    "$bin/mirasol-red" --maquina "$maquina" --config "$fuentes/network/demo.conf" \
        >"$registro_red" 2>&1 &
    red=$!
    for _ in $(seq 100); do
        [ -S "$maquina/run/red.sock" ] && return 0
        kill -0 "$red" 2>/dev/null || break
        sleep 0.1
    done
    wait "$red" 2>/dev/null
    red=
    return 1
}
arrancada=false
probadas=" "
for direccion in ${servidor:+"$servidor"} 127.77.0.{1..254}; do
    [ "${probadas/ $direccion /}" = "$probadas" ] || continue
    probadas+="$direccion "
    usar "$direccion"
    if arrancar_red; then
        arrancada=true
        break
    fi
    grep -q "no se puede escuchar en $direccion:$puerto: Address already in use" "$registro_red" ||
        break
    echo
    echo "$direccion:$puerto está ocupado por otro programa; se prueba con la siguiente dirección"
done
if ! $arrancada; then
    echo "La red simulada no ha arrancado:" >&2
    cat "$registro_red" >&2
    exit 1
fi
echo
echo "Red de acceso simulada (build/bin/mirasol-red, network/demo.conf, servidor $direccion:$puerto)"

# ---- on a display: Mirasol as the user starts it. The launcher ends when the
# main window closes its splash; the demo (and the simulator) last until the
# main program ends too, that is while some process runs the machine's
# mirasol.exe.
principal="$maquina/c/castamar/mirasol.exe"
if [ -n "${DISPLAY:-}" ] && [ -x "$principal" ]; then
    echo
    echo "Mirasol: build/bin/mirasol (C:\\castamar\\_mirasol.exe); marque \"Demo CPI\" y salga de"
    echo "Mirasol para terminar la demostración"
    set +e
    "$bin/mirasol"
    codigo=$?
    set -e
    en_marcha() {
        local p
        for p in /proc/[0-9]*; do
            [ "$(readlink "$p/exe" 2>/dev/null)" = "$principal" ] && return 0
        done
        return 1
    }
    while [ "$codigo" -eq 0 ] && en_marcha; do sleep 1; done
    echo
    echo "Diario de sesiones"
    "$marcar" diario | tail -n 20 | sed 's/^/  /'
    exit "$codigo"
fi
if [ -n "${DISPLAY:-}" ]; then
    echo
    echo "(mirasol.exe no está construido todavía: sesión con mirasol-marcar)"
fi

echo
echo "Sesión: mirasol-marcar conectar \"Demo CPI\""
if [ -t 0 ]; then
    echo "(Intro desconecta; sin pantalla la página se muestra aquí)"
    entrada=/dev/stdin
else
    entrada=/dev/null
fi
set +e
"$marcar" conectar "Demo CPI" --mantener 60 <"$entrada" | sed 's/^/  /'
codigo=${PIPESTATUS[0]}
set -e

echo
echo "Diario de sesiones"
"$marcar" diario | tail -n 20 | sed 's/^/  /'
exit "$codigo"
