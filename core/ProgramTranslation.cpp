/*
 * Loads the program's English translation from its built-in resources and adds it to the running
 * application at most once, recognising an earlier install by the translator's object name among
 * the application's direct children.
 */
#include "ProgramTranslation.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtDebug>

// Q_INIT_RESOURCE names a function in the global namespace: it is called from here, outside any.
static void registerProgramTranslation()
{
    Q_INIT_RESOURCE(translations);
}

void ProgramTranslation::install()
{
    QCoreApplication* const application = QCoreApplication::instance();
    if (!application)
        return;
    const QString name = QStringLiteral("orvinet_en");
    if (application->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return;
    registerProgramTranslation();
    auto* translator = new QTranslator(application);
    translator->setObjectName(name);
    // On failure the translator is deleted, so no child of that name remains and a later call
    // tries again.
    if (!translator->load(QStringLiteral(":/translations/orvinet_en.qm"))) {
        qWarning() << "the program's English translation is missing; counts read \"%n\" texts as they stand";
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}
