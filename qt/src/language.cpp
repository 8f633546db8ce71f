// Qt's own texts in Spanish: what the toolkit still shows of its own (the
// context menu of a text box, the buttons of its standard boxes) speaks the
// machine's language, as every text of the system does.
#include "language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qtadapter {

void loadQtTranslations() {
    static bool loaded = false;
    if (loaded || !QCoreApplication::instance())
        return;
    loaded = true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // qtbase_es_ES.qm, else qtbase_es.qm.
    if (translator->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace qtadapter
