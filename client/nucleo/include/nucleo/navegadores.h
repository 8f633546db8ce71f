// The browser records (HKCU Software\Castamar\Mirasol\navegadores: value
// "activo" and one subkey per browser with tipo, pathExe, pathIni,
// claveRaiz, seccion, clave), the tables of the five known browsers and of
// the root keys, and the installation of a browser with its questions. The
// connection workflow asks whether the active browser is installed; the
// browser dialog (frmNaveg) shows the records and follows their changes
// (VistaNavegadores). Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cliente {

inline constexpr const char* CLAVE_NAVEGADORES = "Software\\Castamar\\Mirasol\\navegadores";

struct NavegadorConocido {
    std::string nombre;
    std::string ejecutable;
    std::string carpeta; // under the program-files folder; empty: not looked for there
};
struct ClaveRaiz {
    std::string nombre;
    uint32_t valor; // the predefined handle value
};

// Fills both tables (the start-up does it once; later calls change nothing).
void IniciarTablasNavegadores();
const std::vector<NavegadorConocido>& NavegadoresConocidos();
const std::vector<ClaveRaiz>& ClavesRaiz();

// The browser's key under CLAVE_NAVEGADORES, and its pathExe ("" when it
// cannot be read).
std::string ClaveNavegador(const std::string& nombre);
std::string EjecutableNavegador(const std::string& nombre);

// Value "activo"; "" when it cannot be read.
std::string ObtenerNavegadorActivo();
// Stores "activo" (an error box when it cannot); the open dialog shows it.
void FijarNavegadorActivo(const std::string& nombre);
// The browser's pathExe can be read and names an openable ".exe" file.
bool NavegadorInstalado(const std::string& nombre);
// Deletes the browser's record; the open dialog refreshes its lists.
void BorrarNavegador(const std::string& nombre);
// Stores a browser record with its questions (INI file search, an existing
// record, making it active). `raiz` is 0 for an INI-file browser.
void InstalarNavegador(const std::string& nombre, const std::string& ejecutable, uint32_t raiz,
                       const std::string& seccion, const std::string& clave, bool registro);
// Installs a browser of the known table: its program found (the file dialog
// when it is not where the browser puts it), its start page's place asked
// of the library. False when the name is not in the table or no program was
// chosen.
bool InstalarConocido(const std::string& nombre);

// The open browser dialog as the functions above see it: they keep its
// lists in step with the records.
class VistaNavegadores {
public:
    virtual ~VistaNavegadores();
    virtual void MostrarActivo(const std::string& nombre) = 0;
    virtual std::string ActivoMostrado() const = 0;
    virtual void RedibujarActivo() = 0;
    virtual void RefrescarListas() = 0;
    virtual bool TieneElemento(const std::string& nombre) const = 0;
    virtual bool QuitarElemento(const std::string& nombre) = 0;
    virtual void AnadirElemento(const std::string& nombre) = 0;
    virtual void QuitarConocido(const std::string& nombre) = 0;
};
// The dialog open now (null: none).
void FijarVistaNavegadores(VistaNavegadores* vista);

} // namespace cliente
