// Module entry: the steps around a module and the teardown that runs on every path.
#include "frame/module_entry.h"

#include <stdexcept>

#include "frame/progress.h"
#include "platform/ui/form_msg.h"

namespace frame {
namespace {

// Frees the data module, then the progress window, clearing their references; runs on every path
// after the module (and so its window) has finished.
class Teardown {
 public:
  Teardown(std::unique_ptr<ui::Progress>& progress, std::unique_ptr<TDataModule1>& data_module)
      : progress_(progress), data_module_(data_module) {}
  ~Teardown() {
    DataModule1 = nullptr;
    data_module_.reset();
    FormMsg = nullptr;
    progress_.reset();
  }
  Teardown(const Teardown&) = delete;
  Teardown& operator=(const Teardown&) = delete;

 private:
  std::unique_ptr<ui::Progress>& progress_;
  std::unique_ptr<TDataModule1>& data_module_;
};

void SetDateFormatOfYear(TDataModule1& dm) {
  dm.AdsConnection1.SetDateFormat(db::DateFormat::kDdMmCcyy);
  // InitTestParameters drops the connection to log in again; opening a table connects it again.
  if (!dm.AdsConnection1.IsConnected()) dm.AdsConnection1.Connect();
  dm.AdsTablePara.Close();
  dm.AdsTablePara.Open();
  if (dm.AdsTablePara.FindKey({dm.YearText}) &&
      dm.AdsTablePara.FieldByName("G_DATEFORMAT").AsString() == "MM/DD/YYYY") {
    dm.AdsConnection1.SetDateFormat(db::DateFormat::kMmDdCcyy);
  }
}

}  // namespace

void EnterModule(const ModuleEntry& entry, const std::function<void(TDataModule1&)>& module) {
  if (DataModule1 != nullptr || FormMsg != nullptr)
    throw std::logic_error("a module is entered while another one is running");
  std::unique_ptr<ui::Progress> progress;
  std::unique_ptr<TDataModule1> data_module;
  Teardown teardown(progress, data_module);

  progress = entry.MakeProgress ? entry.MakeProgress() : std::make_unique<ui::TFormMsg>();
  FormMsg = progress.get();
  data_module = std::make_unique<TDataModule1>(entry.DataModule);
  DataModule1 = data_module.get();
  TDataModule1& dm = *data_module;

  dm.AdsConnection1.Disconnect();
  dm.AdsConnection1.SetConnectPath(entry.ConnectPath);
  if (entry.BeforeConnect) entry.BeforeConnect(dm);
  dm.CallerParams = entry.CallerParams;
  dm.YearText = std::to_string(dm.CallerParams.Year);
  dm.AdsConnection1.Connect();
  if (entry.AfterConnect) entry.AfterConnect(dm);
  SetDateFormatOfYear(dm);
  dm.JobGradeMode = false;
  module(dm);
}

}  // namespace frame
