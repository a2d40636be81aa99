// A temporary folder for one test, removed with everything in it afterwards.
#ifndef VORLUND_TESTS_TEMPTREE_H
#define VORLUND_TESTS_TEMPTREE_H

#include <string>

class TempTree
{
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return m_root; }
    // The root, then `relative` with '/' as the platform's separator.
    std::string Path(const std::string& relative) const;

    // Each creates what it names below the root, parents as needed; a
    // failure fails the test that asked.
    void Folder(const std::string& relative) const;
    void File(const std::string& relative, unsigned long long length) const;
    void Link(const std::string& relative, const std::string& target) const;
    void Fifo(const std::string& relative) const;
    // A symbolic link to a folder; answers whether it could be made (on
    // Windows it takes a privilege, and Wine makes none: the test skips).
    bool FolderLink(const std::string& relative, const std::string& target) const;
    // A chain of `depth` nested folders named `name`, each holding a file of
    // `fileLength` bytes; made relative to descriptors, so it may be deeper
    // than any path the kernel accepts.
    void Chain(const std::string& relative, int depth, const std::string& name,
               unsigned long long fileLength) const;
#ifdef _WIN32
    // Windows: sets the entry's attributes (FILE_ATTRIBUTE_HIDDEN and the
    // like). TryLink makes a symbolic link and answers whether it is there
    // (it needs a privilege, and Wine makes none); Fifo is a failure.
    void Attributes(const std::string& relative, unsigned long attributes) const;
    bool TryLink(const std::string& relative, const std::string& target,
                 bool toFolder) const;
#endif

private:
    std::string m_root;
};

// Whether a folder without permissions keeps this process out: not for
// root with its usual capabilities (tests/unprivileged.sh runs a test
// without them), nor on Windows, where a test refuses through the walk's
// seam instead.
bool PermissionsApply();

#endif
