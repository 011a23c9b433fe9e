// The owner of the test programs' precompiled header (cmake/zv.cmake): a
// library of this one empty file, which depends on nothing of the product,
// so a test program that reuses the header waits for no other test program.
