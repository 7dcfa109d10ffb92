#pragma once
// The look shared by the program's windows: AplicarSkin dresses a form with the skin chosen
// for this user and database in DU000ri.INI; ConfigurarFormulario gives it the program icon,
// places it and sets the style of its toolbars. Both skip any step that fails.
//
// The suite's skin files cannot be read here: the skin control maps each skin file to a Qt
// style and palette of a similar look.
#include <QObject>
#include <QString>
#include <QtGlobal>

class QStyle;
class QWidget;

// The skin number AplicarSkin last read (0 before the first read).
extern qint16 NumeroSkin;

// The skin control a form carries as "SkinFramework1".
class SkinFramework : public QObject {
    Q_OBJECT
public:
    explicit SkinFramework(QObject* parent = nullptr);
    // Chooses the skin: its file (under "Styles/") and the INI name inside it.
    void LoadSkin(const QString& archivo, const QString& ini);
    // Dresses the window and its controls with the chosen skin.
    void ApplyWindow(QWidget* ventana);
    qint32 ApplyOptions = 0;

    QString Archivo() const { return archivo_; }
    QString Ini() const { return ini_; }
    // The Qt style the chosen skin maps to ("Fusion" or "Windows").
    QString Estilo() const;

private:
    QString archivo_;
    QString ini_;
    QStyle* estilo_ = nullptr;
};

struct ArchivoSkin {
    QString archivo; // program folder & "Styles/..."
    QString ini;
};
// The skin of a number: 1 Vista, 2 WinXP.Luna, 3 WinXP.Royale, 4 iTunes, any other Office2007.
ArchivoSkin SkinDeNumero(int numero);
// The DU000ri.INI section of the skin: user and database upper-cased, "_" between, "Styles".
QString SeccionSkin();

void AplicarSkin(QWidget* form);
void ConfigurarFormulario(QWidget* form);
