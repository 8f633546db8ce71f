// Test fixture support: the drive links and folders of a machine.
#pragma once

#include <filesystem>

namespace prueba {

// Makes <raiz>/unidades/c: -> ../c and z: -> /, and the folders
// C:\WINDOWS\SYSTEM and C:\WINDOWS\TEMP.
void crearUnidades(const std::filesystem::path& raiz);

} // namespace prueba
