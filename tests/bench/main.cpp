// Runs every benchmark of the project in turn.
int RunDeflateBench();

int main() {
    int failures = 0;
    failures += RunDeflateBench();
    return failures == 0 ? 0 : 1;
}
