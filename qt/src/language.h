// Inside the adapter: Qt's own texts in the machine's language.
#pragma once

namespace qtadapter {

// Installs Qt's Spanish translations (qtbase_es.qm, from the system's Qt
// translations) into the application, once; nothing when they are missing.
void loadQtTranslations();

} // namespace qtadapter
