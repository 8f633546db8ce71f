#!/usr/bin/python3
# The accessibility tree of one running program, as a screen reader sees it
# through AT-SPI (python3-pyatspi, the system's python):
#
#   arbol_accesible.py PID [SECONDS [TITLE]]
#   arbol_accesible.py --listo
#
# Waits, at most SECONDS (20 unless given), until the application of process
# PID is registered and shows a window (one titled TITLE, when given), then
# prints each object of its tree
# on a line of four fields separated by tabs:
#
#   depth  role  name  states
#
# depth 0 is the application itself, 1 its windows; role and states are
# AT-SPI's names with blanks written as "-" ("push-button", "is-default");
# the states are separated by commas, in AT-SPI's order. A tab or line break
# inside a name is written as a blank. The default button of a dialog is the
# button with the state "is-default".
#
# --listo waits (at most 20 s) until the registry answers, and prints nothing.
#
# Exit status: 0 when the tree was printed (or the registry answered), 1 when
# no such application showed a window in time, 2 on a wrong use. The process
# needs the program's session bus, DBUS_SESSION_BUS_ADDRESS, and DISPLAY, for
# the accessibility bus (tests/support/accesibilidad.h sets both up).
import sys
import time

import pyatspi


def conGuiones(texto):
    return texto.replace(" ", "-")


def enUnaLinea(texto):
    return (texto or "").replace("\t", " ").replace("\r", " ").replace("\n", " ")


def muestraVentana(aplicacion, titulo):
    try:
        for ventana in aplicacion:
            if (ventana is not None and ventana.getState().contains(pyatspi.STATE_SHOWING)
                    and (titulo is None or ventana.name == titulo)):
                return True
    except Exception:
        pass
    return False


def buscarAplicacion(pid):
    for aplicacion in pyatspi.Registry.getDesktop(0):
        try:
            if aplicacion is not None and aplicacion.get_process_id() == pid:
                return aplicacion
        except Exception:
            continue  # one that ended while the desktop was read
    return None


def linea(objeto, nivel):
    estados = [conGuiones(pyatspi.stateToString(e)) for e in objeto.getState().getStates()]
    return "%d\t%s\t%s\t%s" % (nivel, conGuiones(objeto.getRoleName()), enUnaLinea(objeto.name),
                               ",".join(estados))


def recorrer(objeto, nivel, lineas):
    try:
        lineas.append(linea(objeto, nivel))
        hijos = list(objeto)
    except Exception:
        return  # an object that went away while it was read
    for hijo in hijos:
        if hijo is not None:
            recorrer(hijo, nivel + 1, lineas)


def esperar(condicion, segundos):
    limite = time.monotonic() + segundos
    while True:
        try:
            resultado = condicion()
        except Exception:
            resultado = None
        if resultado is not None or time.monotonic() > limite:
            return resultado
        time.sleep(0.05)


def main(argv):
    if argv[1:] == ["--listo"]:
        respuesta = esperar(lambda: pyatspi.Registry.getDesktop(0).childCount, 20)
        return 0 if respuesta is not None else 1
    if len(argv) not in (2, 3, 4) or not argv[1].isdigit():
        sys.stderr.write("uso: arbol_accesible.py PID [SEGUNDOS [TÍTULO]] | --listo\n")
        return 2
    pid = int(argv[1])
    segundos = float(argv[2]) if len(argv) >= 3 else 20.0
    titulo = argv[3] if len(argv) == 4 else None

    def conVentana():
        aplicacion = buscarAplicacion(pid)
        if aplicacion is not None and muestraVentana(aplicacion, titulo):
            return aplicacion
        return None

    aplicacion = esperar(conVentana, segundos)
    if aplicacion is None:
        sys.stderr.write("arbol_accesible.py: el proceso %d no muestra ninguna ventana\n" % pid)
        return 1
    lineas = []
    recorrer(aplicacion, 0, lineas)
    sys.stdout.write("".join(l + "\n" for l in lineas))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
