#include "core/export/export_run_state.h"

namespace vellumark::exporting {

// Completes the run's shared output once, releasing it even when completion fails.
common::Status ExportRunState::finish() {
    if (!output_) return common::Ok{};
    auto finished = output_->finish();
    output_.reset();
    return finished;
}

}  // namespace vellumark::exporting
