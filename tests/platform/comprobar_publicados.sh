#!/bin/sh
# The platform library exports only its published interfaces: every dynamic
# symbol it defines belongs to a namespace that a header of include/platform/
# opens, lies in no namespace of the library's own sources, and is named in
# those headers.
#   comprobar_publicados.sh LIBRARY PLATFORM_SOURCE_DIR
set -eu
biblioteca=$1
fuentes=$2
cabeceras=$fuentes/include/platform

nm -D -C --defined-only "$biblioteca" >/dev/null || { echo "nm failed on $biblioteca"; exit 1; }

# "namespace platform::window {" -> platform::window
espacios() {
    sed -n 's/^namespace \(platform::[A-Za-z0-9_:]*\) {.*/\1/p' "$@" | sort -u
}
publicados=$(espacios "$cabeceras"/*.h)
internos=$(espacios "$fuentes"/src/*.h "$fuentes"/src/*.cpp | grep -vxF "$publicados" || true)
# Every identifier the published headers mention.
palabras=$(grep -ho '[A-Za-z_][A-Za-z0-9_]*' "$cabeceras"/*.h | sort -u)

nm -D -C --defined-only "$biblioteca" | awk '$2 ~ /^[A-Za-z]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
awk -v publicados="$publicados" -v internos="$internos" -v palabras="$palabras" '
BEGIN {
    np = split(publicados, pub, "\n")
    ni = split(internos, inte, "\n")
    nw = split(palabras, w, "\n")
    for (i = 1; i <= nw; i++)
        palabra[w[i]] = 1
}
{
    nombre = $0
    sub(/^(typeinfo name for |typeinfo for |vtable for |guard variable for )/, "", nombre)
    # The qualified name without its parameters and template arguments.
    sub(/[(<].*/, "", nombre)
    # The type information of a function type (emitted by the function-type
    # check of UBSan under Clang) goes by its result type: "Deadline* ()".
    sub(/[ *&]+$/, "", nombre)
    sub(/\[abi:[^]]*\]/, "", nombre)
    razon = ""
    dentro = 0
    for (i = 1; i <= np; i++)
        if (index(nombre, pub[i] "::") == 1)
            dentro = 1
    if (!dentro)
        razon = "outside the published namespaces"
    for (i = 1; i <= ni; i++)
        if (inte[i] != "" && index(nombre, inte[i] "::") == 1)
            razon = "in the internal namespace " inte[i]
    if (index($0, "(anonymous namespace)"))
        razon = "in an anonymous namespace"
    n = split(nombre, partes, "::")
    ultimo = partes[n]
    sub(/^~/, "", ultimo)
    if (ultimo ~ /^operator/)
        ultimo = "operator"
    if (razon == "" && !(ultimo in palabra))
        razon = "not named in the published headers"
    if (razon != "") {
        print "not published (" razon "): " $0
        malos++
    }
    total++
}
END {
    if (malos) {
        print malos " of " total " exported symbols are not published"
        exit 1
    }
    print total " exported symbols, all published"
}'
