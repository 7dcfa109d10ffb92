/*
 * Maps a stored skin number to a skin file and dresses forms through the SkinFramework child each
 * form carries under the object name "SkinFramework1". AplicarSkin reads the number from the INI
 * section SeccionSkin builds, turns it into a path with SkinDeNumero, records it with LoadSkin and
 * applies it with ApplyWindow. ApplyWindow picks the Qt style from the path and the window colour
 * from the file name. The style object is made once per SkinFramework, on its first ApplyWindow,
 * and is reused for every later window. ConfigurarFormulario is separate: it sets the icon, then
 * places the form and its toolbars unless the form's class is FRMMDI.
 */
#include "core/Skin.h"

#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "platform/ui/ErrorVB.h"
#include "platform/ui/Sistema.h"
#include "platform/util/ArchivoIni.h"
#include "platform/util/Entorno.h"
#include "platform/util/Utilidades.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QVariant>
#include <QWidget>

qint16 NumeroSkin = 0;

SkinFramework::SkinFramework(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("SkinFramework1"));
}

void SkinFramework::LoadSkin(const QString& archivo, const QString& ini) {
    archivo_ = archivo;
    ini_ = ini;
}

// Only a path containing the one tested substring maps to the "Windows" style; every other path,
// such as ".../Styles/Vista.cjstyles", maps to "Fusion".
QString SkinFramework::Estilo() const {
    return archivo_.contains(QStringLiteral("WinXP"), Qt::CaseInsensitive)
               ? QStringLiteral("Windows")
               : QStringLiteral("Fusion");
}

void SkinFramework::ApplyWindow(QWidget* ventana) {
    if (!ventana) return;
    const QString nombre = QFileInfo(archivo_).fileName();
    // The light grey stays when no test matches. The prefix tests run first, so a name that starts
    // with a tested prefix keeps that colour even if it also contains a later word.
    QColor base(0xF0, 0xF0, 0xF0);
    if (nombre.startsWith(QStringLiteral("Office2007"), Qt::CaseInsensitive))
        base = QColor(0xDC, 0xE7, 0xF5);
    else if (nombre.startsWith(QStringLiteral("iTunes"), Qt::CaseInsensitive))
        base = QColor(0xD6, 0xD6, 0xD6);
    else if (nombre.contains(QStringLiteral("Luna"), Qt::CaseInsensitive))
        base = QColor(0xEC, 0xE9, 0xD8);
    else if (nombre.contains(QStringLiteral("Royale"), Qt::CaseInsensitive))
        base = QColor(0xEB, 0xEB, 0xEE);
    // Built on the first call only and parented to this object, so it is deleted with the
    // SkinFramework. A later LoadSkin does not rebuild it.
    if (!estilo_) {
        estilo_ = QStyleFactory::create(Estilo());
        if (estilo_) estilo_->setParent(this);
    }
    if (estilo_) {
        ventana->setStyle(estilo_);
        // findChildren is recursive, so every descendant that exists now gets the style; controls
        // added afterwards keep their own.
        for (QWidget* hijo : ventana->findChildren<QWidget*>())
            hijo->setStyle(estilo_);
    }
    // When QStyleFactory has no style of that name, estilo_ stays null and the window's current
    // palette is used as the base.
    QPalette paleta = estilo_ ? estilo_->standardPalette() : ventana->palette();
    paleta.setColor(QPalette::Window, base);
    paleta.setColor(QPalette::Button, base);
    ventana->setPalette(paleta);
    ventana->setProperty("skin", nombre);
}

ArchivoSkin SkinDeNumero(int numero) {
    const QString carpeta = util::UtilidadesGlobal().AgregarBarra(plataforma::CarpetaPrograma());
    switch (numero) {
    case 1:
        return {carpeta + QStringLiteral("Styles/Vista.cjstyles"), QString()};
    case 2:
        return {carpeta + QStringLiteral("Styles/WinXP.Luna.cjstyles"), QString()};
    case 3:
        return {carpeta + QStringLiteral("Styles/WinXP.Royale.cjstyles"), QString()};
    case 4:
        return {carpeta + QStringLiteral("Styles/iTunes"), QStringLiteral("Normalitunes.ini")};
    // Also covers 0, the value of NumeroSkin before any read, as well as negative numbers and
    // numbers above 4.
    default:
        return {carpeta + QStringLiteral("Styles/Office2007.cjstyles"), QString()};
    }
}

// For example, login "user1" on database "db1" gives the section "USER1_DB1Styles".
QString SeccionSkin() {
    return util::EntornoGlobal().UsuarioSistema().toUpper() + u'_' +
           gDBPrincipal().gDBName.toUpper() + QStringLiteral("Styles");
}

namespace {
// Runs one statement, passing over its failure.
template <typename F> void omitirFallo(F&& paso) {
    try {
        paso();
    } catch (const plataforma::ErrorVB&) {
    }
}
} // namespace

void AplicarSkin(QWidget* form) {
    if (!form) return;
    // A failing read or conversion is swallowed, and NumeroSkin keeps its previous value. When the
    // key is absent, the default text "4" is read, and SkinDeNumero maps it to its case 4.
    omitirFallo([] {
        NumeroSkin = util::UtilidadesGlobal().ValorEntero(
            util::ArchivoIniGlobal().LeerValorIni(QStringLiteral("du000ri.ini"), SeccionSkin(),
                                                  QStringLiteral("Styles"), QStringLiteral("4")));
    });
    auto* skin = form->findChild<SkinFramework*>(QStringLiteral("SkinFramework1"));
    if (!skin) return; // a form without the skin control keeps its look
    const ArchivoSkin elegido = SkinDeNumero(NumeroSkin);
    skin->LoadSkin(elegido.archivo, elegido.ini);
    skin->ApplyWindow(form);
    // The OR adds bit 1 and keeps every option bit already set.
    skin->ApplyOptions = skin->ApplyOptions | 1;
}

void ConfigurarFormulario(QWidget* form) {
    if (!form) return;
    // The program carries no icon resource of its own: the icon file of the current folder.
    const QIcon recurso(QStringLiteral(":/ICONTESSORA"));
    if (!recurso.availableSizes().isEmpty()) form->setWindowIcon(recurso);
    // The file is looked up in the process's current working directory, not in the program folder.
    // It is tried only when the resource has no sizes.
    if (recurso.availableSizes().isEmpty()) {
        const QString archivo = QDir::current().filePath(QStringLiteral("tessora.ico"));
        if (QFileInfo::exists(archivo)) {
            const QIcon icono(archivo);
            if (!icono.availableSizes().isEmpty()) form->setWindowIcon(icono);
        }
    }
    // The class name is compared without regard to case. A FRMMDI form gets the icon but is
    // neither placed nor given toolbar styles.
    if (QString::fromLatin1(form->metaObject()->className())
            .compare(QStringLiteral("FRMMDI"), Qt::CaseInsensitive) == 0)
        return;
    util::EntornoGlobal().UbicarFormulario(form);
    for (const char* barra : {"UtilQvx1", "TBarRep1", "Util0011"})
        if (QObject* control = form->findChild<QObject*>(QString::fromLatin1(barra)))
            control->setProperty("StyleBar", EstiloBarras);
    plataforma::DoEvents();
}
