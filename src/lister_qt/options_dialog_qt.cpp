#include "lister_qt/options_dialog_qt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "lister_qt/message_box_qt.h"
#include "settings/config_file_posix.h"
#include "settings/settings_store.h"
#include "view/about_text.h"
#include "view/options_form.h"
#include "view/paint_geometry.h"

namespace {

// The dialog's controls and the settings they edit. The controls are the
// dialog's children; Qt deletes them with it.
struct OptionsDialog {
    QPointer<QWidget> viewer;
    SettingsPreviewQt preview;
    Settings working;
    std::vector<std::u16string> palettes;
    uint32_t specifiedColour;  // what "Specified:" stands for, 0x00RRGGBB
    QDialog* dialog;
    QSpinBox *attribute, *flashRate, *borderEntry;
    QRadioButton *borderAuto, *borderPalette, *borderSpecified;
    QPushButton* borderColour;
    QCheckBox *crisp, *multicolour;
    QComboBox* palette;
    QLabel* paletteError;
};

void show(OptionsDialog& d) { d.preview(d.viewer.data(), d.working); }

QColor qtColour(uint32_t rgb) { return QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }

void paintSwatch(OptionsDialog& d) {
    QPixmap swatch(32, 16);
    swatch.fill(qtColour(d.specifiedColour));
    d.borderColour->setIcon(QIcon(swatch));
    d.borderColour->setIconSize(swatch.size());
}

void readBorder(OptionsDialog& d) {
    const BorderChoice choice = d.borderAuto->isChecked()      ? BorderChoice::automatic
                                : d.borderPalette->isChecked() ? BorderChoice::palette
                                                               : BorderChoice::specified;
    d.working.border = borderSetting(choice, d.borderEntry->value(), d.specifiedColour);
    show(d);
}

// The picker opens on the colour "Specified:" stands for; a colour picked
// counts only while that button is on, as the colour beside it.
void pickColour(OptionsDialog& d) {
    // Owned by the dialog, which the viewer's window may take with it while
    // the picker runs; then nothing of the dialog is left to change.
    QPointer<QColorDialog> picker = new QColorDialog(qtColour(d.specifiedColour), d.dialog);
    const bool picked = picker->exec() == QDialog::Accepted;
    if (!picker) return;
    const QColor c = picker->selectedColor();
    delete picker.data();
    if (!picked) return;
    d.specifiedColour = uint32_t(c.red()) << 16 | uint32_t(c.green()) << 8 | uint32_t(c.blue());
    paintSwatch(d);
    readBorder(d);
}

void choosePaletteEntry(OptionsDialog& d, int entry) {
    const bool loaded = choosePalette(d.working, moduleConfigFiles(), d.palettes, entry);
    d.paletteError->setVisible(!loaded);
    show(d);
}

// Connected after it is given its first value, so that filling the dialog
// previews nothing.
QSpinBox* spin(const char* name, int most, int value, OptionsDialog& d) {
    auto* s = new QSpinBox(d.dialog);
    s->setObjectName(name);
    s->setRange(0, most);
    s->setValue(value);
    return s;
}

QWidget* labelled(const char* text, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QString::fromUtf8(text), row));
    layout->addWidget(control);
    layout->addStretch();
    return row;
}

template <typename Button>
Button* button(const char* caption, const char* name, bool on, QWidget* parent) {
    auto* b = new Button(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setChecked(on);
    return b;
}

// A radio button previews when it is switched on; the one it switched off
// says nothing.
template <typename Changed>
void whenOn(QRadioButton* b, Changed changed) {
    QObject::connect(b, &QRadioButton::toggled, [changed](bool on) {
        if (on) changed();
    });
}

QGroupBox* borderControls(OptionsDialog& d) {
    const int32_t border = d.working.border;
    const BorderChoice choice = borderChoice(border);
    auto* box = new QGroupBox(QString::fromUtf8(BorderFrameCaption), d.dialog);
    auto* group = new QButtonGroup(box);
    d.borderAuto = button<QRadioButton>(BorderAutomaticCaption, "border-auto", choice == BorderChoice::automatic, box);
    d.borderPalette = button<QRadioButton>(BorderPaletteCaption, "border-palette", choice == BorderChoice::palette, box);
    d.borderSpecified =
        button<QRadioButton>(BorderSpecifiedCaption, "border-specified", choice == BorderChoice::specified, box);
    d.borderEntry = spin("border-palette-colour", BorderPaletteMost, borderPaletteEntry(border), d);
    d.specifiedColour = borderColour(border);
    d.borderColour = new QPushButton(box);
    d.borderColour->setObjectName("border-colour");
    paintSwatch(d);
    // Each button with the entry or colour it takes beside it.
    auto* layout = new QGridLayout(box);
    for (QRadioButton* b : {d.borderAuto, d.borderPalette, d.borderSpecified}) group->addButton(b);
    layout->addWidget(d.borderAuto, 0, 0);
    layout->addWidget(d.borderPalette, 1, 0);
    layout->addWidget(d.borderEntry, 1, 1);
    layout->addWidget(d.borderSpecified, 2, 0);
    layout->addWidget(d.borderColour, 2, 1);
    for (QRadioButton* b : {d.borderAuto, d.borderPalette, d.borderSpecified}) whenOn(b, [&d] { readBorder(d); });
    QObject::connect(d.borderEntry, QOverload<int>::of(&QSpinBox::valueChanged), [&d](int) { readBorder(d); });
    QObject::connect(d.borderColour, &QPushButton::clicked, [&d] { pickColour(d); });
    return box;
}

QGroupBox* fitControls(OptionsDialog& d) {
    auto* box = new QGroupBox(QString::fromUtf8(FitFrameCaption), d.dialog);
    auto* group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < 4; ++i) {
        QRadioButton* b = button<QRadioButton>(FitCaptions[i], FitControlNames[i], d.working.fitToWindow == i, box);
        group->addButton(b);
        layout->addWidget(b);
        whenOn(b, [&d, i] {
            d.working.fitToWindow = i;
            show(d);
        });
    }
    return box;
}

// "[built-in]" and the file's palette sections.
QWidget* paletteControls(OptionsDialog& d) {
    d.palette = new QComboBox(d.dialog);
    d.palette->setObjectName("palette");
    d.palette->addItem(QString::fromUtf8(BuiltInPaletteCaption));
    for (const std::u16string& name : d.palettes) {
        const std::u16string listed = paletteListed(name);
        d.palette->addItem(QString::fromUtf16(listed.data(), int(listed.size())));
    }
    d.palette->setCurrentIndex(chosenPaletteEntry(d.palettes, d.working.paletteName));
    d.paletteError = new QLabel(QString::fromUtf8(PaletteErrorText), d.dialog);
    d.paletteError->setObjectName("palette-error");
    d.paletteError->hide();
    QObject::connect(d.palette, QOverload<int>::of(&QComboBox::currentIndexChanged),
                     [&d](int entry) { choosePaletteEntry(d, entry); });
    auto* box = new QWidget(d.dialog);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(labelled(PaletteCaption, d.palette, box));
    layout->addWidget(d.paletteError);
    return box;
}

QWidget* numberControls(OptionsDialog& d) {
    auto* box = new QWidget(d.dialog);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    d.attribute = spin("attribute", AttributeMost, d.working.bwattr, d);
    d.flashRate = spin("flash-rate", FlashRateMost, int(d.working.flashrate), d);
    d.crisp = button<QCheckBox>(CrispZoomCaption, "crisp-zoom", d.working.crispZoom, box);
    d.multicolour = button<QCheckBox>(MulticolourCaption, "multicolour", d.working.multicolorInColor, box);
    layout->addWidget(labelled(AttributeCaption, d.attribute, box));
    layout->addWidget(labelled(FlashRateCaption, d.flashRate, box));
    layout->addWidget(d.crisp);
    layout->addWidget(d.multicolour);
    layout->addWidget(paletteControls(d));
    layout->addStretch();
    QObject::connect(d.attribute, QOverload<int>::of(&QSpinBox::valueChanged), [&d](int value) {
        d.working.bwattr = uint8_t(value);
        show(d);
    });
    QObject::connect(d.flashRate, QOverload<int>::of(&QSpinBox::valueChanged), [&d](int value) {
        d.working.flashrate = uint32_t(value);
        show(d);
    });
    QObject::connect(d.crisp, &QCheckBox::toggled, [&d](bool on) {
        d.working.crispZoom = on;
        show(d);
    });
    QObject::connect(d.multicolour, &QCheckBox::toggled, [&d](bool on) {
        d.working.multicolorInColor = on;
        show(d);
    });
    return box;
}

// Plain text: a folder's name is never taken for markup.
QLabel* plainLabel(const char* text, const char* name, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void build(OptionsDialog& d) {
    d.dialog->setWindowTitle(QString::fromUtf8(OptionsTitle));
    auto* layout = new QVBoxLayout(d.dialog);
    // The frames one over the other: the dialog fits a small screen.
    auto* columns = new QHBoxLayout;
    auto* frames = new QVBoxLayout;
    frames->addWidget(borderControls(d));
    frames->addWidget(fitControls(d));
    frames->addStretch();
    columns->addWidget(numberControls(d));
    columns->addLayout(frames);
    layout->addLayout(columns);
    const std::string where = SettingsFileCaption + moduleConfigFiles().write;
    layout->addWidget(plainLabel(where.c_str(), "settings-file", d.dialog));
    layout->addWidget(plainLabel(AboutText, "about", d.dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Save, d.dialog);
    buttons->setObjectName("buttons");
    QObject::connect(buttons, &QDialogButtonBox::accepted, d.dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d.dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

// Over the middle of the viewer, not of the host's window (the viewer may be
// one panel of it), and moved inside the part of the viewer's screen that
// panels leave free where the viewer is near a screen edge. The dialog's own
// area is placed, as the GTK door places its dialog.
void centreOnViewer(QDialog* dialog, QWidget* viewer) {
    QScreen* screen = viewer->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QPoint origin = viewer->mapToGlobal(QPoint(0, 0));
    dialog->adjustSize();
    const QSize size = dialog->size();
    const int32_t x = centredStart(origin.x(), origin.x() + viewer->width(), size.width(), area.x(), area.x() + area.width());
    const int32_t y =
        centredStart(origin.y(), origin.y() + viewer->height(), size.height(), area.y(), area.y() + area.height());
    dialog->setGeometry(QRect(QPoint(x, y), size));
}

}  // namespace

void showOptionsDialogQt(QWidget* viewer, const Settings& earlier, SettingsPreviewQt preview) {
    OptionsDialog d{};
    d.viewer = viewer;
    d.preview = preview;
    d.working = snapshotSettings();
    d.palettes = paletteSectionsIn(moduleConfigFiles());
    // Owned by the viewer's window, which may be closed while the dialog
    // runs and take the dialog with it.
    QPointer<QDialog> dialog = new QDialog(viewer ? viewer->window() : nullptr);
    d.dialog = dialog;
    build(d);
    if (viewer) centreOnViewer(dialog, viewer);
    const int result = dialog->exec();
    delete dialog.data();
    if (result == QDialog::Accepted)
        showStatusQt(publishSettingsTo(moduleConfigFiles(), d.working, true, false), d.viewer.data());
    else
        preview(d.viewer.data(), earlier);  // Cancel, Escape or a closed dialog
}
