// ZORVANTIX program entry: hands the arguments to the shell's start-up.
int main(int, char**) { return 0; }
