// PersistFiles: makes the files written so far outlive the run where the file system needs
// telling. On the desktop a written file already does. In the browser the game's data folder (the
// settings database) is a copy of the page's IndexedDB storage, loaded before the game starts and
// written back here, in the background; a refused write is logged once and play goes on.
#pragma once

namespace gr {

void PersistFiles();

}  // namespace gr
