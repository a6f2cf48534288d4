// The ROM patch list: the device's ROM table in the grid, the row action that auditions a
// ROM patch and makes it the copy source, and the poll that turns keyboard and navigator
// movement into that action.

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>

#include <algorithm>
#include <stdexcept>

#include "app/parts/romlist.h"

#include "app/parts/midimonitor.h"
#include "app/parts/pagetabs.h"
#include "app/parts/transfer.h"
#include "app/widgets/eventtimer.h"
#include "app/widgets/infobackground.h"
#include "app/widgets/romgrid.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "files/romtable.h"
#include "params/valuenames.h"

namespace {
// Record r of a table is ROM patch r + 63; the module has 192 of them.
constexpr int kFirstRomPatch = 64;
constexpr int kRomRecordCount = 192;
} // namespace

TRomList::TRomList(const TRomListParts &parts)
    : state_(parts.State), monitor_(parts.Monitor), tabs_(parts.Tabs), rom_(parts.Rom),
      dialogs_(parts.Dialogs), transfer_(parts.Transfer) {}

TRomList::~TRomList() = default;

void TRomList::OpenRomTable(const QString &file) {
    if (!romTable_)
        romTable_ = std::make_unique<tw::TRomTable>();
    romTable_->Close();
    rom_.DBGridROMpatches->Model()->clear();
    const tw::RomTableResult result = romTable_->Open(std::filesystem::path(file.toStdString()));
    if (result.code != 0)
        throw std::runtime_error(result.message);

    // The grid shows every field of every record, titled with the field names.
    QStandardItemModel *model = rom_.DBGridROMpatches->Model();
    QStringList titles;
    for (const std::string &name : romTable_->FieldNames())
        titles << QString::fromStdString(name);
    model->setColumnCount(static_cast<int>(titles.size()));
    model->setHorizontalHeaderLabels(titles);
    for (int record = 1; record <= romTable_->RecordCount(); ++record) {
        QList<QStandardItem *> row;
        for (const std::string &value : romTable_->Record(record))
            row << new QStandardItem(QString::fromStdString(value));
        model->appendRow(row);
    }
    // A table opens at its first record.
    if (model->rowCount() > 0)
        rom_.DBGridROMpatches->SetCurrentRow(0);
}

void TRomList::SetUpRomGrid() {
    rom_.DBGridROMpatches->SetUpColumns({40, 130, 62});
    // The field names are the column titles: a narrow column still shows its whole title.
    QHeaderView *header = rom_.DBGridROMpatches->horizontalHeader();
    QFont font = header->font();
    font.setPixelSize(10);
    header->setFont(font);
    const QFontMetrics metrics(font);
    QStandardItemModel *model = rom_.DBGridROMpatches->Model();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (column == 1)
            continue; // the names' column keeps its width
        const int title =
            metrics.horizontalAdvance(model->headerData(column, Qt::Horizontal).toString()) + 10;
        rom_.DBGridROMpatches->setColumnWidth(
            column, std::max(rom_.DBGridROMpatches->columnWidth(column), title));
    }
}

int TRomList::RomCurrentRecordNo() const {
    if (!romTable_ || !romTable_->IsOpen())
        return 0;
    return rom_.DBGridROMpatches->CurrentRow() + 1;
}

void TRomList::DBGridROMpatchesCellClick(int) {
    const int record = RomCurrentRecordNo();
    if (record < 1)
        return;
    romRecordNo_ = record;
    // A table with more records than the module has ROM patches: the extra rows name no
    // patch, so choosing one sends nothing and leaves the copy source as it was.
    if (record > kRomRecordCount)
        return;
    const int patch = record + kFirstRomPatch - 1;
    transfer_.SendProgramChange(state_.MidiChannel, static_cast<uint8_t>(patch));
    rom_.EditROMpatchName->setText(
        QString::fromStdString(tw::RomPatchName(state_.DeviceIndex, patch)));
    const QString number = QString::number(patch);
    rom_.Edit_CopyFromROM->setText(number);
    monitor_.ShowOutput(QStringLiteral("Program-Change ") + number);
    rom_.StaticTextPatchNumber->setText(number);
}

void TRomList::TimerDBFTimer() {
    if (!tabs_.IsShown(TPage::CopyFromROM))
        return;
    if (RomCurrentRecordNo() != romRecordNo_)
        DBGridROMpatchesCellClick();
}

void TRomList::DBNavigator1Click(int button) {
    // The moves are the navigator's own; the poll auditions the row they land on. Refresh
    // reads the table file again and keeps the current row; Cancel has nothing to undo in a
    // table the window never edits.
    if (button != TDBNavigator::Refresh || !romTable_ || !romTable_->IsOpen())
        return;
    const int row = rom_.DBGridROMpatches->CurrentRow();
    const std::filesystem::path file = romTable_->File();
    OpenRomTable(QString::fromStdString(file.string()));
    SetUpRomGrid();
    rom_.DBGridROMpatches->SetCurrentRow(std::min(row, rom_.DBGridROMpatches->RowCount() - 1));
}

void TRomList::ConnectHandlers() {
    ConnectGuarded(dialogs_, rom_.DBGridROMpatches, &TRomGrid::CellClick, this,
                   [this](int, int column) { DBGridROMpatchesCellClick(column); });
    ConnectGuarded(dialogs_, rom_.TimerDBF, &TEventTimer::Timer, this, &TRomList::TimerDBFTimer);
    ConnectGuarded(dialogs_, rom_.RomNavigator, &TDBNavigator::Clicked, this,
                   &TRomList::DBNavigator1Click);
}

void TRomList::LockForTransfer(bool busy) {
    rom_.DBGridROMpatches->setEnabled(!busy);
    rom_.RomNavigator->setEnabled(!busy);
    ShowInfoColour(*rom_.DBGridROMpatches, busy);
}

QString TRomList::CopySourceText() const {
    return rom_.Edit_CopyFromROM->text();
}

void TRomList::SetCopySource(int patch) {
    rom_.Edit_CopyFromROM->setText(QString::number(patch));
}

void TRomList::ShowPatchNumber(int patch) {
    rom_.StaticTextPatchNumber->setText(QString::number(patch));
}

QRect TRomList::PatchTreeArea() const {
    const int left = rom_.DBGridROMpatches->x() + rom_.DBGridROMpatches->width() + 5;
    return QRect(left, rom_.DBGridROMpatches->y(), rom_.RomHelpText->x() - left - 5,
                 rom_.DBGridROMpatches->height());
}
