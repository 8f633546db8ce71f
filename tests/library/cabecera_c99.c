/* The public header compiles as plain C99 with strict prototypes. */
#include "mirasol.h"

typedef int16_t (*Iniciar)(const char*, MirasolVentana);
static Iniciar comprobar = iniciarEx;

int cabecera_c99_usada(void) {
    return comprobar != 0;
}
