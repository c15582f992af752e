// image_process: carries out the image job `job` (an ImageJob record) and answers null.
#include "image_job_json.hpp"
#include "imaging/job.hpp"
#include "library_commands.hpp"
#include "library_reply.hpp"

namespace morfanto::commands::library {

Command image_process_command() {
  return {"image_process", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            auto job = decode_image_job(args.value("job"));
            if (!job) args.fail("job", job.error().message());
            if (auto done = native::imaging::process(job.value()); !done) {
              return failure_of(done.error());
            }
            return Json(nullptr);
          }};
}

}  // namespace morfanto::commands::library
