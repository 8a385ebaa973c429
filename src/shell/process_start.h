#pragma once
// What the process sets up before anything of it writes a file.

namespace durazid {

// A write past the file-size limit (ulimit -f) then fails with EFBIG and is reported as
// any failed write is, with the files kept, instead of ending the program by SIGXFSZ
// and losing what was typed.
void prepareProcessForWrites();

}  // namespace durazid
