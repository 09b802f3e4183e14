// The scanning program: one device search or one scan for the editor, which
// starts it and reads the result from the socket it hands over.
#include "platform/scanner.h"

int main(int argc, char** argv) { return RunScanProcess(argc, argv); }
