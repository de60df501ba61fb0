// A library that loads but exports no app entry point.
extern "C" int tallymarSomethingElse() { return 0; }
