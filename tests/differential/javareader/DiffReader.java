// Extracts ZIP archives as Java programs do: for each line
// "MODE<TAB>ARCHIVE<TAB>FOLDER" on standard input, MODE "zipfile" reads the
// central directory with java.util.zip.ZipFile, MODE "stream" reads the
// archive front to back from a stream with ZipInputStream, as `jar x` does
// from a pipe. Every entry that stays inside FOLDER is written there (a
// later one of the same name over an earlier one) and one line goes back:
// "ok", or "error: " and the first error met. One JVM serves a campaign.
import java.io.BufferedInputStream;
import java.io.BufferedReader;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Enumeration;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import java.util.zip.ZipInputStream;

public final class DiffReader {
    private String firstError;

    private void keep(Exception error) {
        if (firstError == null)
            firstError = error.getClass().getSimpleName() + ": " + error.getMessage();
    }

    private void write(Path folder, ZipEntry entry, InputStream data) {
        try {
            Path path = folder.resolve(entry.getName()).normalize();
            if (!path.startsWith(folder) || path.equals(folder)) {
                keep(new IOException(entry.getName() + " leaves the folder"));
                return;
            }
            if (entry.isDirectory()) {
                Files.createDirectories(path);
                return;
            }
            byte[] bytes = data.readAllBytes();
            Files.createDirectories(path.getParent());
            Files.write(path, bytes);
        } catch (IOException | IllegalArgumentException error) {
            keep(error);
        }
    }

    private String extract(String mode, String archive, Path folder) {
        firstError = null;
        try {
            if (mode.equals("zipfile")) {
                try (ZipFile zip = new ZipFile(archive)) {
                    Enumeration<? extends ZipEntry> entries = zip.entries();
                    while (entries.hasMoreElements()) {
                        ZipEntry entry = entries.nextElement();
                        try (InputStream in = zip.getInputStream(entry)) {
                            write(folder, entry, in);
                        }
                    }
                }
            } else {
                try (ZipInputStream zip = new ZipInputStream(new BufferedInputStream(new FileInputStream(archive)))) {
                    ZipEntry entry;
                    while ((entry = zip.getNextEntry()) != null)
                        write(folder, entry, zip);
                }
            }
        } catch (Exception error) {
            keep(error);
        }
        return firstError == null ? "ok" : "error: " + firstError.replace('\n', ' ');
    }

    public static void main(String[] args) throws IOException {
        DiffReader reader = new DiffReader();
        BufferedReader in = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        PrintStream out = new PrintStream(System.out, true, StandardCharsets.UTF_8);
        String line;
        while ((line = in.readLine()) != null) {
            String[] parts = line.split("\t", 3);
            out.println(parts.length == 3 ? reader.extract(parts[0], parts[1], Paths.get(parts[2]).toAbsolutePath().normalize())
                                          : "error: bad request");
        }
    }
}
