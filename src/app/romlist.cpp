// The ROM patch list: the device's ROM table and the grid that shows it.

#include <QStandardItemModel>

#include <stdexcept>

#include "app/mainform.h"
#include "app/widgets/romgrid.h"
#include "files/romtable.h"

void TMainForm::OpenRomTable(const QString& file) {
  if (!Dbf1) Dbf1 = std::make_unique<tw::TRomTable>();
  Dbf1->Close();
  DBGridROMpatches->Model()->clear();
  const tw::RomTableResult result = Dbf1->Open(std::filesystem::path(file.toStdString()));
  if (result.code != 0) throw std::runtime_error(result.message);

  // The grid shows every field of every record, titled with the field names.
  QStandardItemModel* model = DBGridROMpatches->Model();
  QStringList titles;
  for (const std::string& name : Dbf1->FieldNames()) titles << QString::fromStdString(name);
  model->setColumnCount(static_cast<int>(titles.size()));
  model->setHorizontalHeaderLabels(titles);
  for (int record = 1; record <= Dbf1->RecordCount(); ++record) {
    QList<QStandardItem*> row;
    for (const std::string& value : Dbf1->Record(record)) row << new QStandardItem(QString::fromStdString(value));
    model->appendRow(row);
  }
  if (model->rowCount() > 0) DBGridROMpatches->SetCurrentRow(0);
}

void TMainForm::SetUpRomGrid() { DBGridROMpatches->SetUpColumns({40, 130, 62}); }

void TMainForm::ConnectRomListHandlers() {
  // Not built yet: the grid's row poll (TimerDBF), its cell click and the chosen ROM
  // patch's name and number (later work).
}
