/*
 * Builds the annotation palette dialog and wires each control straight to the shared
 * DrawingOverlay. Tool, pen-style and brush-style buttons sit in button groups whose ids are the
 * enum values themselves, so a click is cast back and written into the overlay's tool, pen or
 * brush. Colour buttons go through the injected chooser and change the overlay only when it
 * returns a colour. The browse set from loadDrawings feeds the browser, and choosing a row decodes
 * that drawing into the overlay. Saving and deleting go to the repository, then emit
 * pageRenderRequested so the report window can reload the set before the form picks a row again.
 */
#include "gui/annotations/anota_form.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/annotations/annotation_messages.h"
#include "core/annotations/stored_drawing.h"

namespace vellumark::gui {

namespace {

// Side in pixels of every drawn button icon.
constexpr int kIconSide = 20;

// One drawing-tool button: the tool it selects, its object name, and its tooltip text, which
// toolStatus also reuses in the status line.
struct ToolChoice {
    TDrawingTool tool;
    const char* name;
    const char* hint;
};
// Table order is the order on screen; every one of the five TDrawingTool values has a row here,
// which toolStatus relies on when it looks up the current tool.
constexpr ToolChoice kTools[] = {
    {TDrawingTool::dtFree, "FreeButton", "Livre"},
    {TDrawingTool::dtLine, "LineButton", "Linha"},
    {TDrawingTool::dtRectangle, "RectangleButton", "Retângulo"},
    {TDrawingTool::dtEllipse, "EllipseButton", "Elipse"},
    {TDrawingTool::dtRoundRect, "RoundRectButton", "Retângulo arredondado"},
};

// A pen-style button: the Qt style it sets and its object name; the style's enum value doubles as
// the button's id in penStyles_.
struct PenChoice {
    Qt::PenStyle style;
    const char* name;
};
constexpr PenChoice kPenStyles[] = {
    {Qt::SolidLine, "SolidPen"},
    {Qt::DashLine, "DashPen"},
    {Qt::DotLine, "DotPen"},
    {Qt::DashDotLine, "DashDotPen"},
    {Qt::DashDotDotLine, "DashDotDotPen"},
    {Qt::NoPen, "ClearPen"},
};

// The same pairing for brush styles, with the brush style's value as the id in brushStyles_.
struct BrushChoice {
    Qt::BrushStyle style;
    const char* name;
};
constexpr BrushChoice kBrushStyles[] = {
    {Qt::SolidPattern, "SolidBrush"},     {Qt::NoBrush, "ClearBrush"},
    {Qt::HorPattern, "HorizontalBrush"},  {Qt::VerPattern, "VerticalBrush"},
    {Qt::FDiagPattern, "FDiagonalBrush"}, {Qt::BDiagPattern, "BDiagonalBrush"},
    {Qt::CrossPattern, "CrossBrush"},     {Qt::DiagCrossPattern, "DiagCrossBrush"},
};

// A small picture of what a button chooses, drawn rather than shipped.
QIcon pictureOf(const std::function<void(QPainter&, const QRect&)>& draw) {
    // Renders into a white 20x20 pixmap; the box handed to draw is QRect(3, 3, 13, 13), covering
    // pixels 3 to 15, which leaves a 3-pixel margin at left and top and 4 at right and bottom.
    QPixmap pixmap(kIconSide, kIconSide);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    draw(painter, QRect(3, 3, kIconSide - 7, kIconSide - 7));
    return QIcon(pixmap);
}

// Draws the tool's own shape in the icon box; the free tool is shown as a zigzag polyline from
// bottom-left to top-right.
QIcon toolPicture(TDrawingTool tool) {
    return pictureOf([tool](QPainter& painter, const QRect& box) {
        switch (tool) {
            case TDrawingTool::dtFree:
                painter.drawPolyline(
                    QPolygon({box.bottomLeft(), QPoint(box.left() + 4, box.top()),
                              QPoint(box.right() - 4, box.bottom()), box.topRight()}));
                break;
            case TDrawingTool::dtLine:
                painter.drawLine(box.bottomLeft(), box.topRight());
                break;
            case TDrawingTool::dtRectangle:
                painter.drawRect(box);
                break;
            case TDrawingTool::dtEllipse:
                painter.drawEllipse(box);
                break;
            case TDrawingTool::dtRoundRect:
                painter.drawRoundedRect(box, 4, 4);
                break;
        }
    });
}

// Every choice button is checkable; the QButtonGroup it joins is what keeps only one button of
// each group checked.
QToolButton* choiceButton(QWidget* parent, const char* name, const QIcon& icon,
                          const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(true);
    button->setIcon(icon);
    button->setToolTip(hint);
    return button;
}

}  // namespace

// Every widget and button group is parented to the dialog or to a bar that is, so Qt deletes them
// with it; the three references are held for the form's whole life.
TAnotaForm::TAnotaForm(annotations::AnnotationRepository& repository,
                       common::Interaction& interaction, DrawingOverlay& overlay,
                       ColourChooser chooseColour, QWidget* parent)
    : QDialog(parent),
      repository_(repository),
      interaction_(interaction),
      overlay_(overlay),
      chooseColour_(std::move(chooseColour)),
      tools_(new QButtonGroup(this)),
      penStyles_(new QButtonGroup(this)),
      brushStyles_(new QButtonGroup(this)),
      penColour_(new QPushButton(QStringLiteral("Cor do Lápis"), this)),
      brushColour_(new QPushButton(QStringLiteral("Cor do Pincel"), this)),
      penWidth_(new QSpinBox(this)),
      browser_(new AnnotationBrowser(this)),
      ok_(new QPushButton(QStringLiteral("&Ok"), this)),
      close_(new QPushButton(QStringLiteral("&Sair"), this)),
      hide_(new QPushButton(QStringLiteral("O&cultar"), this)),
      save_(new QPushButton(QStringLiteral("S&alvar"), this)),
      delete_(new QPushButton(QStringLiteral("&Excluir"), this)) {
    setWindowTitle(QStringLiteral("Anotações"));
    // A palette beside the page, not a modal box: the page must take the strokes.
    setWindowFlag(Qt::Tool);
    setModal(false);

    auto* howTo = new QLabel(
        QStringLiteral("Com esta janela aberta, arraste o mouse sobre a página para desenhar "
                       "com a ferramenta escolhida. \"Salvar\" guarda o desenho na página; "
                       "\"Ocultar\" esconde-o."),
        this);
    howTo->setObjectName(QStringLiteral("HowToDraw"));
    howTo->setWordWrap(true);

    auto* toolRow = new QHBoxLayout;
    // The group id is the tool's enum value, which the idClicked handler below casts back to a
    // TDrawingTool.
    for (const ToolChoice& choice : kTools) {
        QToolButton* button = choiceButton(this, choice.name, toolPicture(choice.tool),
                                           QString::fromUtf8(choice.hint));
        tools_->addButton(button, static_cast<int>(choice.tool));
        toolRow->addWidget(button);
    }
    toolRow->addStretch();

    auto* penBar = new QWidget(this);
    penBar->setObjectName(QStringLiteral("PenBar"));
    penBar->setToolTip(QStringLiteral("Tipo do Lápis"));
    auto* penRow = new QHBoxLayout(penBar);
    penRow->setContentsMargins(0, 0, 0, 0);
    for (const PenChoice& choice : kPenStyles) {
        // Copied into a local so the icon lambda captures the style by value.
        const Qt::PenStyle style = choice.style;
        QToolButton* button = choiceButton(
            penBar, choice.name, pictureOf([style](QPainter& painter, const QRect& box) {
                painter.setPen(QPen(Qt::black, 1, style));
                painter.drawLine(box.left(), box.center().y(), box.right(), box.center().y());
            }),
            QStringLiteral("Tipo do Lápis"));
        // Qt::NoPen is in the table too, so the "ClearPen" button makes shapes draw with no
        // outline.
        penStyles_->addButton(button, static_cast<int>(style));
        penRow->addWidget(button);
    }
    penRow->addStretch();

    auto* brushBar = new QWidget(this);
    brushBar->setObjectName(QStringLiteral("BrushBar"));
    auto* brushRow = new QHBoxLayout(brushBar);
    brushRow->setContentsMargins(0, 0, 0, 0);
    for (const BrushChoice& choice : kBrushStyles) {
        const Qt::BrushStyle style = choice.style;
        QToolButton* button = choiceButton(brushBar, choice.name,
                                           pictureOf([style](QPainter& painter, const QRect& box) {
                                               // Each brush icon is a square filled with that
                                               // pattern in black; for NoBrush only the painter's
                                               // default outline shows.
                                               painter.setBrush(QBrush(Qt::black, style));
                                               painter.drawRect(box);
                                           }),
                                           QStringLiteral("Tipo do Pincel"));
        brushStyles_->addButton(button, static_cast<int>(style));
        brushRow->addWidget(button);
    }
    brushRow->addStretch();

    penColour_->setObjectName(QStringLiteral("PenColor"));
    brushColour_->setObjectName(QStringLiteral("BrushColor"));
    penWidth_->setObjectName(QStringLiteral("PenWidth"));
    // Range 1 to 100, starting at 1 to match the overlay pen's initial width; values go straight
    // to the pen as its width.
    penWidth_->setRange(1, 100);
    penWidth_->setValue(1);
    auto* penSettings = new QHBoxLayout;
    penSettings->addWidget(penColour_);
    penSettings->addWidget(new QLabel(QStringLiteral("Largura:"), this));
    penSettings->addWidget(penWidth_);
    penSettings->addWidget(brushColour_);
    penSettings->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_->setObjectName(QStringLiteral("OkButton"));
    close_->setObjectName(QStringLiteral("SairBut"));
    hide_->setObjectName(QStringLiteral("OcultarButton"));
    save_->setObjectName(QStringLiteral("SalvarButton"));
    delete_->setObjectName(QStringLiteral("ExcluirButton"));
    // Auto-default is off so pressing Enter does not trigger whichever of these buttons has focus,
    // such as Excluir.
    for (QPushButton* button : {ok_, close_, hide_, save_, delete_}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(howTo);
    layout->addLayout(toolRow);
    layout->addWidget(penBar);
    layout->addWidget(brushBar);
    layout->addLayout(penSettings);
    layout->addWidget(browser_);
    layout->addLayout(buttons);

    // These checks match the overlay's starting tool, pen style and brush; setChecked emits no
    // idClicked, so the overlay is not written here.
    toolButton(TDrawingTool::dtFree).setChecked(true);
    penStyleButton(Qt::SolidLine).setChecked(true);
    brushStyleButton(Qt::NoBrush).setChecked(true);

    // The handlers write the overlay directly, so a change takes effect on the next stroke; only a
    // tool change is announced through toolChanged.
    connect(tools_, &QButtonGroup::idClicked, this, [this](int id) {
        overlay_.DrawingTool = static_cast<TDrawingTool>(id);
        emit toolChanged();
    });
    connect(penStyles_, &QButtonGroup::idClicked, this,
            [this](int id) { overlay_.pen.setStyle(static_cast<Qt::PenStyle>(id)); });
    connect(brushStyles_, &QButtonGroup::idClicked, this,
            [this](int id) { overlay_.brush.setStyle(static_cast<Qt::BrushStyle>(id)); });
    // The chooser opens on the current colour; a cancel returns nothing and leaves the pen as it
    // was.
    connect(penColour_, &QPushButton::clicked, this, [this] {
        if (auto colour = chooseColour_(overlay_.pen.color())) overlay_.pen.setColor(*colour);
    });
    connect(brushColour_, &QPushButton::clicked, this, [this] {
        if (auto colour = chooseColour_(overlay_.brush.color())) overlay_.brush.setColor(*colour);
    });
    // Also fires when RestoreStyles sets the spin box, which writes the same width to the pen
    // again.
    connect(penWidth_, &QSpinBox::valueChanged, this,
            [this](int width) { overlay_.pen.setWidth(width); });
    connect(browser_, &AnnotationBrowser::rowChosen, this, &TAnotaForm::LoadImage2);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // Sair puts back what SaveStyles recorded before closing, while Ok (accept) keeps the current
    // choices.
    connect(close_, &QPushButton::clicked, this, [this] {
        RestoreStyles();
        reject();
    });
    // Ocultar closes the palette after asking for the overlay to be hidden; the hiding itself is
    // done by the handler of overlayHideRequested.
    connect(hide_, &QPushButton::clicked, this, [this] {
        emit overlayHideRequested();
        reject();
    });
    connect(save_, &QPushButton::clicked, this, &TAnotaForm::save);
    connect(delete_, &QPushButton::clicked, this, &TAnotaForm::ExcluirButtonClick);
}

QString TAnotaForm::toolStatus() const {
    // Finds the overlay's current tool in kTools to reuse its hint in the status text.
    const auto* choice = std::find_if(std::begin(kTools), std::end(kTools), [this](const auto& c) {
        return c.tool == overlay_.DrawingTool;
    });
    // With the rectangle tool this reads "Anotação gráfica: Retângulo (arraste sobre a página;
    // "Salvar" guarda)".
    return QStringLiteral("Anotação gráfica: %1 (arraste sobre a página; \"Salvar\" guarda)")
        .arg(QString::fromUtf8(choice->hint));
}

// Looks the button up by its enum-valued id; the static_cast holds because only QToolButtons are
// added to these groups, and the id must be one that was added.
QToolButton& TAnotaForm::toolButton(TDrawingTool tool) const {
    return *static_cast<QToolButton*>(tools_->button(static_cast<int>(tool)));
}

QToolButton& TAnotaForm::penStyleButton(Qt::PenStyle style) const {
    return *static_cast<QToolButton*>(penStyles_->button(static_cast<int>(style)));
}

QToolButton& TAnotaForm::brushStyleButton(Qt::BrushStyle style) const {
    return *static_cast<QToolButton*>(brushStyles_->button(static_cast<int>(style)));
}

// Takes the page's drawings and resets the browse position to the first; with an empty set the
// browser only gets a row count of zero.
void TAnotaForm::loadDrawings(std::vector<annotations::StoredDrawing> drawings) {
    drawings_ = std::move(drawings);
    current_ = 0;
    browser_->setRowCount(drawings_.size());
    // The page check has put the first drawing in the overlay already.
    if (!drawings_.empty()) browser_->showRow(0, drawings_.front().isPublic());
}

const annotations::StoredDrawing* TAnotaForm::shown() const {
    // current_ stays below the size because LoadImage2 checks the range and loadDrawings resets it
    // to 0; null means there is nothing to compare against or delete.
    return drawings_.empty() ? nullptr : &drawings_[current_];
}

void TAnotaForm::LoadImage2(std::size_t row) {
    // Out-of-range rows are ignored and leave the current row and the overlay as they were.
    if (row >= drawings_.size()) return;
    // current_ moves even if decoding fails, so Excluir then acts on the row the browser shows.
    current_ = row;
    const annotations::StoredDrawing& drawing = drawings_[row];
    // The page check decoded every listed drawing already; one that fails now stays unshown.
    if (auto picture = annotations::decodeStoredDrawing(drawing.bytes)) overlay_.load(*picture);
    browser_->showRow(row, drawing.isPublic());
}

void TAnotaForm::save() {
    // Snapshot of the overlay as it is now, carrying the pixel format of the drawing last loaded.
    const annotations::Bitmap picture = overlay_.toBitmap();
    // The picture shown unchanged is not stored again; pixels are compared, not bytes, so a
    // drawing stored by another writer or at another depth counts as unchanged too.
    if (const annotations::StoredDrawing* row = shown()) {
        auto stored = annotations::decodeStoredDrawing(row->bytes);
        if (stored && stored->width == picture.width && stored->height == picture.height &&
            stored->pixels == picture.pixels) {
            return;
        }
    }
    // A compression failure is turned into the same Result type as a store failure, so the one
    // check below reports either with kDrawingSaveError.
    auto bytes = annotations::compressDrawing(picture);
    auto id = bytes ? repository_.addDrawing(page_, browser_->isPublic(), *bytes)
                    : common::Result<std::int64_t>(bytes.error());
    if (!id) {
        interaction_.showMessage(annotations::kDrawingSaveError);
        return;
    }
    // Read before the render request, since a reload through loadDrawings puts the browser back on
    // row 0.
    const int position = browser_->position();
    emit pageRenderRequested();
    // drawings_ is tested after the emit because its handlers may have replaced the set through
    // loadDrawings.
    if (!drawings_.empty()) {
        // min(position + 1, size) - 1 equals min(position, size - 1): position 4 with 3 drawings
        // picks row 2, the last one, and the result cannot fall below 0 while size is at least 1.
        LoadImage2(std::min(static_cast<std::size_t>(position) + 1, drawings_.size()) - 1);
        // Asks the report window to lay the reloaded overlay over the page image.
        emit overlayShowRequested();
    }
    interaction_.showMessage(annotations::kDrawingSaved);
}

void TAnotaForm::ExcluirButtonClick() {
    const annotations::StoredDrawing* row = shown();
    // No drawing shown and a failed delete give the same error message; deletion is keyed by the
    // page's report and the row's id.
    if (row == nullptr || !repository_.deleteDrawing(page_.report, row->id)) {
        interaction_.showMessage(annotations::kDrawingDeleteError);
        return;
    }
    emit pageRenderRequested();
    // The overlay is shown again only if drawings remain after the render request's reload.
    if (!drawings_.empty()) emit overlayShowRequested();
    interaction_.showMessage(annotations::kDrawingDeleted);
}

// Records the overlay's brush style, pen style and width, and reads the tool from the checked
// button rather than from the overlay.
void TAnotaForm::SaveStyles() {
    BrushStyle = overlay_.brush.style();
    PenStyle = overlay_.pen.style();
    PenWide = overlay_.pen.width();
    DrawingToolAux = static_cast<TDrawingTool>(tools_->checkedId());
}

// Both overlay and buttons are written because setChecked emits no idClicked; a style with no
// button in its group leaves the buttons as they were.
void TAnotaForm::RestoreStyles() {
    overlay_.brush.setStyle(BrushStyle);
    overlay_.pen.setStyle(PenStyle);
    overlay_.pen.setWidth(PenWide);
    penWidth_->setValue(PenWide);
    // The drawing tool follows the restored button, so what is pressed is what draws.
    overlay_.DrawingTool = DrawingToolAux;
    if (QAbstractButton* pen = penStyles_->button(static_cast<int>(PenStyle)))
        pen->setChecked(true);
    if (QAbstractButton* brush = brushStyles_->button(static_cast<int>(BrushStyle)))
        brush->setChecked(true);
    toolButton(DrawingToolAux).setChecked(true);
    // Announced so the status text can follow the restored tool.
    emit toolChanged();
}

}  // namespace vellumark::gui
