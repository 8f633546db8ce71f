/* A C program that links the library and calls it: the scramble round trip
 * and the state of an idle library. */
#include "mirasol.h"

#include <stdio.h>
#include <string.h>

int main(void) {
    char cifrado[64];
    char plano[32];
    char ip[16];
    memset(cifrado, 0, sizeof cifrado);
    memset(plano, 0, sizeof plano);
    vbFX1("abc", cifrado);
    vbFX2(plano, cifrado);
    if (strcmp(plano, "abc") != 0) {
        fprintf(stderr, "vbFX2(vbFX1(\"abc\")) = \"%s\"\n", plano);
        return 1;
    }
    vbObtenerMiDireccionIP(ip);
    if (strcmp(ip, "0.0.0.0") != 0) {
        fprintf(stderr, "idle address \"%s\"\n", ip);
        return 1;
    }
    if (conexionEstablecida() != CONEXION_NO_ESTABLECIDA) {
        fprintf(stderr, "idle state\n");
        return 1;
    }
    return 0;
}
