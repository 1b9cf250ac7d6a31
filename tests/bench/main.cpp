// Runs every benchmark of the project in turn.
int RunDeflateBench();
int RunCompileBench();

int main() {
    int failures = 0;
    failures += RunDeflateBench();
    failures += RunCompileBench();
    return failures == 0 ? 0 : 1;
}
