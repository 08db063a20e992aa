// An example host program.
int main() { return 0; }
