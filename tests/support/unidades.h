// Test fixture support: the drive links and folders of a machine, and the
// bytes of its files.
#pragma once

#include <filesystem>
#include <string>

namespace prueba {

// Makes <raiz>/unidades/c: -> ../c and z: -> /, and the folders
// C:\WINDOWS\SYSTEM and C:\WINDOWS\TEMP.
void crearUnidades(const std::filesystem::path& raiz);

// Writes `contenido` as the whole file; reads a whole file ("" when missing).
void escribirFichero(const std::filesystem::path& fichero, const std::string& contenido);
std::string leerFichero(const std::filesystem::path& fichero);

} // namespace prueba
